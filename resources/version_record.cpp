/*
 * Writes and reads a version record as a tree of blocks. Each block is a 6-byte header (total
 * length, value length, type), a NUL-terminated UTF-16 key, a value and child blocks, with each
 * part aligned to 4 bytes. Encoding builds an OutBlock tree: the root with the fixed part, then
 * StringFileInfo with tables and strings, then VarFileInfo with Translation. write_block()
 * serialises that tree, filling each header once its size is known. Decoding parses bytes into an
 * InBlock tree with read_block(), bounding every block by its parent's end, then walks the tree
 * into a VersionRecord, failing with MalformedVersionRecord on any deviation.
 */
#include "resources/version_record.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace resources {
namespace {

using base::ByteWriter;

constexpr std::uint32_t kSignature = 0xFEEF04BD;
constexpr std::uint32_t kStructureVersion = 0x00010000;
// Thirteen 32-bit fields, 52 bytes in all.
constexpr std::size_t kFixedPartSize = 13 * 4;
constexpr std::size_t kHeaderSize = 6;
constexpr std::uint16_t kBinary = 0;
constexpr std::uint16_t kText = 1;
// VS_VERSION_INFO > StringFileInfo > table > string: nothing in a record goes deeper.
constexpr int kMaxDepth = 4;

const std::u16string kRootKey = u"VS_VERSION_INFO";
const std::u16string kStringFileInfoKey = u"StringFileInfo";
const std::u16string kVarFileInfoKey = u"VarFileInfo";
const std::u16string kTranslationKey = u"Translation";

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
std::size_t align4(std::size_t n) {
  return (n + 3) & ~std::size_t{3};
}

// Used only in error messages. Printable ASCII is kept and every other unit becomes '?'.
std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s)
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return out;
}

// ---- writing ----

struct OutBlock {
  std::u16string key;
  std::uint16_t type = kText;
  std::uint16_t value_length = 0;  // bytes for binary values, UTF-16 units for text
  std::vector<std::uint8_t> value;
  std::vector<OutBlock> children;
};

void put_text(ByteWriter& out, const std::u16string& s) {
  for (char16_t c : s)
    out.u16(c);
  out.u16(0);
}

void check_text(const std::u16string& s, const char* what) {
  if (s.find(u'\0') != std::u16string::npos)
    throw InvalidVersionRecord(std::string(what) + " \"" + narrow(s) + "\" holds a NUL");
}

// Every block starts on a 4-byte boundary of the record, so padding by the block's own
// offset is padding by the record's.
std::vector<std::uint8_t> write_block(const OutBlock& block) {
  ByteWriter out;
  // The header is reserved as zeros and filled in last, when the block's total size is known.
  out.zeros(kHeaderSize);
  put_text(out, block.key);
  // Pads so the value starts on a 4-byte boundary. For example, the 15-unit root key gives 6 + 32
  // = 38 bytes, padded to 40.
  out.pad_to(4);
  out.bytes(block.value);
  for (const auto& child : block.children) {
    out.pad_to(4);
    // The parent pads before each child but not after the last one, so its length excludes
    // trailing padding.
    out.bytes(write_block(child));
  }
  // The length field has 16 bits, and it counts every child written inside this block.
  if (out.size() > 0xFFFF)
    throw InvalidVersionRecord("block \"" + narrow(block.key) + "\" is over 64 KiB");
  out.u16_at(0, static_cast<std::uint16_t>(out.size()));
  out.u16_at(2, block.value_length);
  out.u16_at(4, block.type);
  return out.take();
}

std::uint32_t high(const FourPartVersion& v) {
  return (static_cast<std::uint32_t>(v.parts[0]) << 16) | v.parts[1];
}
std::uint32_t low(const FourPartVersion& v) {
  return (static_cast<std::uint32_t>(v.parts[2]) << 16) | v.parts[3];
}

OutBlock fixed_part_block(const FixedVersionInfo& f) {
  OutBlock root{kRootKey, kBinary, static_cast<std::uint16_t>(kFixedPartSize), {}, {}};
  ByteWriter value;
  for (std::uint32_t v :
       {kSignature, kStructureVersion, high(f.file_version), low(f.file_version),
        high(f.product_version), low(f.product_version), f.flags_mask, f.flags, f.operating_system,
        f.file_type, f.file_subtype, static_cast<std::uint32_t>(f.file_date >> 32),
        static_cast<std::uint32_t>(f.file_date)})
    value.u32(v);
  root.value = value.take();
  return root;
}

OutBlock string_block(const VersionString& s) {
  check_text(s.key, "key");
  check_text(s.value, "value");
  if (s.value.size() >= 0x7FFF)
    throw InvalidVersionRecord("value of " + narrow(s.key) + " is too long");
  // For text, value_length counts UTF-16 units including the terminating NUL, so "1.0" stores 4.
  OutBlock block{s.key, kText, static_cast<std::uint16_t>(s.value.size() + 1), {}, {}};
  ByteWriter value;
  put_text(value, s.value);
  block.value = value.take();
  return block;
}

// ---- reading ----

struct InBlock {
  std::u16string key;
  std::uint16_t type = 0;
  std::span<const std::uint8_t> value;
  std::vector<InBlock> children;
};

[[noreturn]] void fail(const std::string& why) {
  throw MalformedVersionRecord(why);
}

// The reads below check their bounds first; one past the end is a record cut short all the same.
std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The handler throws, so a read that ByteReader finds out of bounds surfaces as
  // MalformedVersionRecord.
  const base::ByteReader in(bytes, [](std::size_t, const std::string&, const std::string&) {
    fail("the record is cut short");
  });
  return in.u16_at(at);
}
std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return u16_at(bytes, at) | (static_cast<std::uint32_t>(u16_at(bytes, at + 2)) << 16);
}

// Reads the block at `offset`, which must end by `limit`. Offsets are from the record's start.
InBlock read_block(std::span<const std::uint8_t> record, std::size_t offset, std::size_t limit,
                   int depth) {
  if (offset % 4 != 0) fail("a block does not start on a 4-byte boundary");
  // Callers only pass offset below limit, so the subtraction cannot wrap. Eight bytes is the
  // header plus an empty key's NUL.
  if (limit - offset < kHeaderSize + 2) fail("a block is cut short");
  const std::size_t length = u16_at(record, offset);
  const std::size_t value_length = u16_at(record, offset + 2);
  InBlock block;
  block.type = u16_at(record, offset + 4);
  if (length < kHeaderSize + 2 || length > limit - offset)
    fail("a block's length of " + std::to_string(length) + " bytes overruns its place");
  if (block.type != kBinary && block.type != kText) fail("a block's type is neither 0 nor 1");
  const std::size_t end = offset + length;

  std::size_t at = offset + kHeaderSize;
  // Before each read, the loop checks that two bytes remain before end, so an unterminated key
  // fails instead of reading into the next block.
  for (;; at += 2) {
    if (end - at < 2) fail("a block's key has no terminating NUL");
    const char16_t c = u16_at(record, at);
    if (c == 0) break;
    block.key += c;
  }
  at = align4(at + 2);
  // A text value_length of 4 units occupies 8 bytes.
  const std::size_t value_bytes = block.type == kText ? value_length * 2 : value_length;
  if (value_bytes > 0) {
    // Padding after the key can already carry `at` past end in a short block, so that case is
    // tested before subtracting.
    if (at > end || value_bytes > end - at)
      fail("the value of \"" + narrow(block.key) + "\" overruns its block");
    block.value = record.subspan(at, value_bytes);
    // This can land past end. The loop below then reads no children.
    at = align4(at + value_bytes);
  }
  while (at < end) {
    // The root is depth 0, so the deepest allowed child is depth 3: root, StringFileInfo, table,
    // string.
    if (depth + 1 >= kMaxDepth) fail("blocks are nested deeper than a version record goes");
    block.children.push_back(read_block(record, at, end, depth + 1));
    // A child's length was checked to be at least 8, so each iteration moves forward.
    at = align4(at + u16_at(record, at));
  }
  return block;
}

std::u16string text_value(const InBlock& block) {
  if (block.type != kText) fail("\"" + narrow(block.key) + "\" holds no text");
  if (block.value.empty()) return {};  // some writers store an empty value with no NUL
  std::u16string s;
  for (std::size_t i = 0; i + 1 < block.value.size(); i += 2)
    s += static_cast<char16_t>(u16_at(block.value, i));
  // The stored length counts the terminating NUL; nothing may follow it.
  if (s.empty() || s.back() != 0) fail("the value of \"" + narrow(block.key) + "\" has no NUL");
  // Drops the terminator. A NUL earlier in the value is refused, matching check_text() on the
  // writing side.
  s.pop_back();
  if (s.find(u'\0') != std::u16string::npos)
    fail("the value of \"" + narrow(block.key) + "\" holds a NUL");
  return s;
}

FourPartVersion version_of(std::uint32_t high_part, std::uint32_t low_part) {
  return {{static_cast<std::uint16_t>(high_part >> 16), static_cast<std::uint16_t>(high_part),
           static_cast<std::uint16_t>(low_part >> 16), static_cast<std::uint16_t>(low_part)}};
}

FixedVersionInfo read_fixed_part(const InBlock& root) {
  if (root.type != kBinary || root.value.size() != kFixedPartSize)
    fail("the fixed part is not 52 bytes");
  const auto v = root.value;
  if (u32_at(v, 0) != kSignature) fail("the fixed part lacks its signature");
  if (u32_at(v, 4) != kStructureVersion) fail("the fixed part is of an unknown structure version");
  FixedVersionInfo f;
  f.file_version = version_of(u32_at(v, 8), u32_at(v, 12));
  f.product_version = version_of(u32_at(v, 16), u32_at(v, 20));
  f.flags_mask = u32_at(v, 24);
  f.flags = u32_at(v, 28);
  f.operating_system = u32_at(v, 32);
  f.file_type = u32_at(v, 36);
  f.file_subtype = u32_at(v, 40);
  // The high half is read from offset 44, the same order fixed_part_block() writes.
  f.file_date = (static_cast<std::uint64_t>(u32_at(v, 44)) << 32) | u32_at(v, 48);
  return f;
}

// Exactly eight units of upper- or lower-case hex. The encoder applies the same test.
bool is_table_key(const std::u16string& key) {
  return key.size() == 8 && std::all_of(key.begin(), key.end(), [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
         });
}

void read_string_file_info(const InBlock& info, VersionRecord& record) {
  for (const auto& table : info.children) {
    if (!is_table_key(table.key))
      fail("string table key \"" + narrow(table.key) + "\" is not eight hex digits");
    if (!table.value.empty()) fail("a string table carries a value");
    VersionStringTable out{table.key, {}};
    for (const auto& s : table.children) {
      if (!s.children.empty()) fail("string \"" + narrow(s.key) + "\" has blocks under it");
      out.strings.push_back({s.key, text_value(s)});
    }
    record.string_tables.push_back(std::move(out));
  }
}

void read_var_file_info(const InBlock& info, VersionRecord& record) {
  for (const auto& var : info.children) {
    if (var.key != kTranslationKey)
      fail("unknown block \"" + narrow(var.key) + "\" in VarFileInfo");
    // Each pair is four bytes: language, then code page, both 16-bit little-endian.
    if (var.type != kBinary || var.value.size() % 4 != 0 || !var.children.empty())
      fail("the translation is not a list of language and code page pairs");
    for (std::size_t i = 0; i < var.value.size(); i += 4)
      record.translations.push_back({u16_at(var.value, i), u16_at(var.value, i + 2)});
  }
}

}  // namespace

std::vector<std::uint8_t> encode_version_record(const VersionRecord& record) {
  OutBlock root = fixed_part_block(record.fixed);
  // Each container is written only when it has content, StringFileInfo first. The decoder accepts
  // either order, but at most one of each.
  if (!record.string_tables.empty()) {
    OutBlock info{kStringFileInfoKey, kText, 0, {}, {}};
    for (const auto& table : record.string_tables) {
      if (!is_table_key(table.key))
        throw InvalidVersionRecord("string table key \"" + narrow(table.key) +
                                   "\" is not eight hex digits");
      OutBlock out{table.key, kText, 0, {}, {}};
      for (const auto& s : table.strings)
        out.children.push_back(string_block(s));
      info.children.push_back(std::move(out));
    }
    root.children.push_back(std::move(info));
  }
  if (!record.translations.empty()) {
    // At 4 bytes per pair, 0x3FFF pairs make 65532 bytes, the most a 16-bit value length holds.
    if (record.translations.size() > 0x3FFF) throw InvalidVersionRecord("too many translations");
    OutBlock var{kTranslationKey,
                 kBinary,
                 static_cast<std::uint16_t>(record.translations.size() * 4),
                 {},
                 {}};
    ByteWriter value;
    for (const auto& t : record.translations) {
      value.u16(t.language);
      value.u16(t.code_page);
    }
    var.value = value.take();
    root.children.push_back({kVarFileInfoKey, kText, 0, {}, {std::move(var)}});
  }
  return write_block(root);
}

VersionRecord decode_version_record(std::span<const std::uint8_t> bytes) {
  // Fewer than 8 bytes cannot hold a header plus a key's NUL.
  if (bytes.size() < kHeaderSize + 2) fail("the record is cut short");
  const std::size_t length = u16_at(bytes, 0);
  // A resource's size may round the record up to 4 bytes, with zeros.
  if (length > bytes.size() || bytes.size() - length > 3 ||
      std::any_of(bytes.begin() + length, bytes.end(), [](std::uint8_t b) { return b != 0; }))
    fail("the record's length of " + std::to_string(length) + " bytes disagrees with its " +
         std::to_string(bytes.size()) + " bytes");
  // Parsing is bounded by the stated length, so trailing zero padding is never read as a block.
  const InBlock root = read_block(bytes, 0, length, 0);
  if (root.key != kRootKey) fail("the record does not start with VS_VERSION_INFO");
  VersionRecord record;
  record.fixed = read_fixed_part(root);
  bool seen_strings = false, seen_vars = false;
  for (const auto& child : root.children) {
    // A repeated StringFileInfo or VarFileInfo, or one carrying a value, falls through to the
    // error branch.
    if (child.key == kStringFileInfoKey && !seen_strings && child.value.empty()) {
      seen_strings = true;
      read_string_file_info(child, record);
    } else if (child.key == kVarFileInfoKey && !seen_vars && child.value.empty()) {
      seen_vars = true;
      read_var_file_info(child, record);
    } else {
      fail("unexpected block \"" + narrow(child.key) + "\" in the record");
    }
  }
  return record;
}

}  // namespace resources
