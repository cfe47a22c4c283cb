/*
 * Converts the player's settings to and from the record its window design stores: a version
 * number, then each setting in a fixed order as a two-byte type code and its value, then two
 * untyped extents. Writer and Reader mirror each other, so the encoder and decoder must name the
 * fields in the same order. Texts are stored as a byte count and UTF-16 units ending in a zero
 * unit, and are UTF-8 in the settings. The reader checks every read against the bytes left, and a
 * malformed record raises a RuntimeError giving the offset in both languages.
 */
#include "player/component/state_record.h"

#include <bit>
#include <utility>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/hex.h"
#include "base/utf8.h"
#include "forms/runtime_error.h"

namespace player {
namespace {

// OLE Automation variant type codes, as the record stores them before each value.
enum TypeCode : std::uint16_t { kInt32 = 3, kDouble = 5, kString = 8, kBool = 11 };

// A string longer than this is not something a player's design would ever hold; refusing it
// keeps a garbled count from asking for gigabytes.
constexpr std::uint32_t kMaxStringBytes = 64 * 1024;

using base::hex;
namespace utf8 = base::utf8;

std::string dec(std::uint64_t value) {
  return std::to_string(value);
}

// Never returns; both texts carry the offset in hexadecimal.
[[noreturn]] void malformed(std::size_t offset, const std::string& es, const std::string& en) {
  // Same number as any failure of the component: the forms runtime shows the description.
  throw forms::RuntimeError(
      -2147467259, "Registro de estado del reproductor no válido en " + hex(offset) + ": " + es,
      "Invalid player state record at " + hex(offset) + ": " + en);
}

// Each typed value goes out as its two-byte type code followed by the value; u32 writes no code,
// as the version and the extents are stored untyped.
class Writer {
 public:
  void u32(std::uint32_t v) { out_.u32(v); }
  void i32(std::int32_t v) { typed(kInt32), out_.u32(static_cast<std::uint32_t>(v)); }
  void dbl(double v) { typed(kDouble), out_.u64(std::bit_cast<std::uint64_t>(v)); }
  // True is stored as 0xFFFF and False as 0, the only two values Reader::boolean accepts.
  void boolean(bool v) { typed(kBool), out_.u16(v ? 0xFFFF : 0); }
  void str(const std::string& utf8);
  std::vector<std::uint8_t> take() { return out_.take(); }

 private:
  void typed(TypeCode code) { out_.u16(code); }
  base::ByteWriter out_;
};

// What the reader gives back is UTF-8 without NULs: anything else would not come back as it
// was written.
std::u16string utf8_to_utf16(const std::string& s) {
  const std::optional<std::u32string> points = utf8::decode(s);
  if (!points) throw InvalidStateRecord("a text of the settings is not UTF-8");
  std::u16string out;
  for (char32_t cp : *points) {
    if (cp == 0) throw InvalidStateRecord("a text of the settings holds a NUL");
    // Code points above 0xFFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top
    // ten bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

void Writer::str(const std::string& utf8) {
  typed(kString);
  auto units = utf8_to_utf16(utf8);
  // The count is in bytes and includes the terminating zero unit: "abc" is 3 units, so 3*2+2 = 8
  // bytes; the limit is the same one the reader applies.
  const std::size_t count = units.size() * 2 + 2;
  if (count > kMaxStringBytes)
    throw InvalidStateRecord("a text of the settings is over " + dec(kMaxStringBytes) + " bytes");
  out_.u32(static_cast<std::uint32_t>(count));
  for (char16_t u : units)
    out_.u16(u);
  out_.u16(0);
}

// Reads the record front to back; every read checks the bytes left first.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes, malformed) {}

  // Values come back as 64 bits and are narrowed; i32 keeps the bit pattern, so 0xFFFFFFFF reads
  // as -1.
  std::uint32_t u32(const char* what) { return static_cast<std::uint32_t>(take(4, what)); }
  std::int32_t i32(const char* what) {
    expect(kInt32, what);
    return static_cast<std::int32_t>(take(4, what));
  }
  double dbl(const char* what) {
    expect(kDouble, what);
    return std::bit_cast<double>(take(8, what));
  }
  bool boolean(const char* what);
  std::string str(const char* what);
  void end() const;

 private:
  std::uint64_t take(std::size_t n, const char* what);
  void expect(TypeCode code, const char* what);

  base::ByteReader in_;
};

// Each read names the field that the record ends before.
std::uint64_t Reader::take(std::size_t n, const char* what) {
  // The field name goes into the message, so a record cut short reports the offset where it ends
  // and what it was reading.
  if (in_.remaining() < n)
    malformed(in_.offset(), std::string("el registro termina antes de ") + std::string(what),
              std::string("the record ends before ") + std::string(what));
  switch (n) {
    case 2:
      return in_.u16();
    case 4:
      return in_.u32();
    default:
      return in_.u64();
  }
}

void Reader::expect(TypeCode code, const char* what) {
  // The offset is taken before the code is read, so a wrong type is reported where its code lies.
  std::size_t at = in_.offset();
  auto found = take(2, what);
  if (found != code)
    malformed(at,
              std::string(what) + " tiene el tipo " + dec(found) + ", se esperaba " + dec(+code),
              std::string(what) + " has type " + dec(found) + ", expected " + dec(+code));
}

bool Reader::boolean(const char* what) {
  expect(kBool, what);
  std::size_t at = in_.offset();
  auto v = take(2, what);
  if (v != 0 && v != 0xFFFF)
    malformed(at, std::string(what) + " no es un booleano (" + hex(v, 4) + ")",
              std::string(what) + " is not a Boolean (" + hex(v, 4) + ")");
  return v == 0xFFFF;
}

std::string Reader::str(const char* what) {
  expect(kString, what);
  std::size_t at = in_.offset();
  auto count = take(4, what);
  // A valid count is even, covers at least the terminator and is no more than kMaxStringBytes; 8
  // gives three units and the zero.
  if (count < 2 || count % 2 != 0 || count > kMaxStringBytes)
    malformed(at,
              std::string("longitud de ") + std::string(what) + " no válida (" + dec(count) + ")",
              std::string("invalid length of ") + std::string(what) + " (" + dec(count) + ")");
  // Checked once for the whole text, so a truncated string fails at its count rather than partway
  // through its units.
  if (in_.remaining() < count)
    malformed(at, std::string(what) + " pasa del final del registro",
              std::string(what) + " runs past the end of the record");
  std::size_t units = count / 2 - 1;
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = static_cast<std::uint32_t>(take(2, what));
    // A high surrogate pairs with the next unit only when that unit is not the terminator; a high
    // one just before it, or a lone low one, falls to the next branch and is refused.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      auto low = static_cast<std::uint32_t>(take(2, what));
      if (low < 0xDC00 || low >= 0xE000)
        malformed(in_.offset() - 2, std::string("UTF-16 no válido en ") + std::string(what),
                  std::string("invalid UTF-16 in ") + std::string(what));
      ++i;
      // E.g. 0xD83D then 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    } else if (u >= 0xD800 && u < 0xE000) {
      // in_.offset() - 2 points back at the unit just read.
      malformed(in_.offset() - 2, std::string("UTF-16 no válido en ") + std::string(what),
                std::string("invalid UTF-16 in ") + std::string(what));
    } else if (u == 0) {
      malformed(in_.offset() - 2, std::string(what) + " contiene un carácter nulo",
                std::string(what) + " contains a null character");
    }
    utf8::append(out, u);
  }
  if (take(2, what) != 0)
    malformed(in_.offset() - 2, std::string(what) + " no termina en cero",
              std::string(what) + " is not terminated");
  return out;
}

// Trailing bytes are refused, so a record must hold exactly the fields decode_state_record reads.
void Reader::end() const {
  if (in_.remaining() != 0)
    malformed(in_.offset(), std::string("sobran ") + dec(in_.remaining()) + " bytes",
              dec(in_.remaining()) + " bytes too many");
}

}  // namespace

// The order of these calls is the record's layout and must match decode_state_record field for
// field.
std::vector<std::uint8_t> encode_state_record(const PlayerSettings& s) {
  Writer w;
  w.u32(kStateRecordVersion);
  w.str(s.url);
  w.dbl(s.rate);
  w.i32(s.balance);
  w.dbl(s.current_position);
  w.str(s.default_frame);
  w.i32(s.play_count);
  w.boolean(s.auto_start);
  w.i32(s.current_marker);
  w.boolean(s.invoke_urls);
  w.str(s.base_url);
  w.i32(s.volume);
  w.boolean(s.mute);
  w.str(s.ui_mode);
  w.boolean(s.stretch_to_fit);
  w.boolean(s.windowless_video);
  w.boolean(s.enabled);
  w.boolean(s.enable_context_menu);
  w.boolean(s.full_screen);
  w.str(s.sami_style);
  w.str(s.sami_lang);
  w.str(s.sami_filename);
  w.str(s.captioning_id);
  w.boolean(s.enable_error_dialogs);
  w.u32(s.extent_width);
  w.u32(s.extent_height);
  return w.take();
}

PlayerSettings decode_state_record(std::span<const std::uint8_t> record) {
  Reader r(record);
  auto version = r.u32("version");
  // The version is checked before any field and reported at offset 0, where it lies.
  if (version != kStateRecordVersion)
    malformed(0,
              std::string("versión ") + dec(version) + ", se esperaba " + dec(kStateRecordVersion),
              std::string("version ") + dec(version) + ", expected " + dec(kStateRecordVersion));
  PlayerSettings s;
  s.url = r.str("URL");
  s.rate = r.dbl("rate");
  s.balance = r.i32("balance");
  s.current_position = r.dbl("currentPosition");
  s.default_frame = r.str("defaultFrame");
  s.play_count = r.i32("playCount");
  s.auto_start = r.boolean("autoStart");
  s.current_marker = r.i32("currentMarker");
  s.invoke_urls = r.boolean("invokeURLs");
  s.base_url = r.str("baseURL");
  s.volume = r.i32("volume");
  s.mute = r.boolean("mute");
  s.ui_mode = r.str("uiMode");
  s.stretch_to_fit = r.boolean("stretchToFit");
  s.windowless_video = r.boolean("windowlessVideo");
  s.enabled = r.boolean("enabled");
  s.enable_context_menu = r.boolean("enableContextMenu");
  s.full_screen = r.boolean("fullScreen");
  s.sami_style = r.str("SAMIStyle");
  s.sami_lang = r.str("SAMILang");
  s.sami_filename = r.str("SAMIFilename");
  s.captioning_id = r.str("captioningID");
  s.enable_error_dialogs = r.boolean("enableErrorDialogs");
  // Width and height share the field name extent in messages.
  s.extent_width = r.u32("extent");
  s.extent_height = r.u32("extent");
  r.end();
  return s;
}

}  // namespace player
