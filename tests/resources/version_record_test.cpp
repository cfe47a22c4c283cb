/*
 * Tests encoding and decoding of a version record: a "VS_VERSION_INFO" root with a 52-byte fixed
 * part, then "StringFileInfo" with its string tables and "VarFileInfo" with its translations. One
 * test checks the encoder's layout offset by offset, and others check round trips, inputs the
 * encoder refuses, every truncation, a list of spoiled records and accepted trailing padding. The
 * helpers read little-endian fields and NUL-terminated UTF-16 keys straight from the bytes, and
 * `add_u16` shifts a length field in place to spoil a record.
 */
#include "resources/version_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using resources::decode_version_record;
using resources::encode_version_record;
using resources::MalformedVersionRecord;
using resources::VersionRecord;
using Bytes = std::vector<std::uint8_t>;

VersionRecord sample() {
  VersionRecord r;
  r.fixed.file_version = {{1, 2, 3, 4}};
  r.fixed.product_version = {{5, 6, 7, 8}};
  // A 64-bit date whose bytes all differ, so a swapped or dropped half would not round-trip.
  r.fixed.file_date = 0x0102030405060708;
  // Odd and even lengths, so both paddings after a key and after a value are exercised.
  r.string_tables = {{u"0C0A04B0", {{u"CompanyName", u"Proyecto"}, {u"FileVersion", u"1.00"}}},
                     {u"040904b0", {{u"Comments", u""}, {u"X", u"\u00f1and\u00fa"}}}};
  r.translations = {{0x0C0A, 1200}, {0x0409, 1200}};
  return r;
}

std::uint16_t u16_at(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  return u16_at(b, at) | (static_cast<std::uint32_t>(u16_at(b, at + 2)) << 16);
}
// The new value wraps modulo 65536 and is written back little-endian over the same two bytes.
void add_u16(Bytes& b, std::size_t at, int delta) {
  const auto v = static_cast<std::uint16_t>(u16_at(b, at) + delta);
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Collects UTF-16 units until the first zero unit, which is not included.
std::u16string key_at(const Bytes& b, std::size_t at) {
  std::u16string s;
  for (; u16_at(b, at) != 0; at += 2)
    s += static_cast<char16_t>(u16_at(b, at));
  return s;
}

TEST(VersionRecord, LaysOutTheRootFixedPartAndChildrenAsTheFormatSays) {
  VersionRecord r;
  r.fixed.file_version = {{1, 0, 0, 0}};
  r.fixed.product_version = {{1, 0, 0, 0}};
  r.string_tables = {{u"0C0A04B0", {{u"ProductName", u"Sorvanti"}}}};
  r.translations = {{0x0C0A, 1200}};
  const Bytes b = encode_version_record(r);

  // Every block opens with its total length, its value length and its type (0 binary, 1 text),
  // followed by its key.
  EXPECT_EQ(u16_at(b, 0), b.size());
  EXPECT_EQ(u16_at(b, 2), 52);  // the fixed part, binary
  EXPECT_EQ(u16_at(b, 4), 0);
  EXPECT_EQ(key_at(b, 6), u"VS_VERSION_INFO");
  // Key of 16 units ends at 38; the fixed part starts on the next 4-byte boundary.
  EXPECT_EQ(u32_at(b, 40), 0xFEEF04BDu);
  // 0x00010000 is structure version 1.0, the value the decoder checks in the "structure version"
  // case below.
  EXPECT_EQ(u32_at(b, 44), 0x00010000u);
  EXPECT_EQ(u32_at(b, 48), 0x00010000u);  // file version 1.0 | 0.0
  EXPECT_EQ(u32_at(b, 48 + 4 * 6), 4u);   // 32-bit Windows
  EXPECT_EQ(u32_at(b, 48 + 4 * 7), 1u);   // application

  // The fixed part runs from 40 to 92, which is already a multiple of 4.
  std::size_t at = 92;  // after the 52-byte fixed part
  EXPECT_EQ(key_at(b, at + 6), u"StringFileInfo");
  // `StringFileInfo` is a text block.
  EXPECT_EQ(u16_at(b, at + 4), 1);
  // "StringFileInfo" is 14 units plus NUL, 30 bytes; 92 + 6 + 30 = 128.
  const std::size_t table = at + 6 + 30;  // header, key and NUL: already on a boundary
  EXPECT_EQ(table % 4, 0u);
  EXPECT_EQ(key_at(b, table + 6), u"0C0A04B0");
  // Table key "0C0A04B0" is 8 units plus NUL, 18 bytes; table + 24 is 152, already aligned.
  const std::size_t string = table + 6 + 18 + 0;  // "0C0A04B0" and NUL end aligned
  EXPECT_EQ(key_at(b, string + 6), u"ProductName");
  // For a string the value length counts UTF-16 units, not bytes.
  EXPECT_EQ(u16_at(b, string + 2), 9);  // "Sorvanti" and its NUL, in UTF-16 units
  // "ProductName" is 11 units plus NUL, 24 bytes, ending at string + 30; 2 bytes of padding bring
  // the value to string + 32.
  EXPECT_EQ(key_at(b, string + 6 + 24 + 2), u"Sorvanti");

  // The block's own length is added and then rounded up to a multiple of 4, for example 150
  // becoming 152.
  const std::size_t var_info = (at + u16_at(b, at) + 3) / 4 * 4;  // padded after the value
  EXPECT_EQ(key_at(b, var_info + 6), u"VarFileInfo");
  // "VarFileInfo" is 11 units plus NUL, 24 bytes, so 2 padding bytes follow, as with
  // "ProductName".
  const std::size_t var = var_info + 6 + 24 + 2;
  EXPECT_EQ(key_at(b, var + 6), u"Translation");
  // Unlike a string, the translation value length counts bytes, 4, and its type is 0, binary.
  EXPECT_EQ(u16_at(b, var + 2), 4);
  EXPECT_EQ(u16_at(b, var + 4), 0);
  // Language 0x0C0A fills the low half and code page 1200 = 0x04B0 the high half.
  EXPECT_EQ(u32_at(b, var + 6 + 24 + 2), 0x04B00C0Au);  // language low, code page high
  // The record ends right after the last value, with no padding added.
  EXPECT_EQ(var + 6 + 24 + 2 + 4, b.size());
}

TEST(VersionRecord, ReadsBackWhatItWrites) {
  const VersionRecord r = sample();
  EXPECT_EQ(decode_version_record(encode_version_record(r)), r);
  // An empty record, with no tables and no translations, also round-trips.
  EXPECT_EQ(decode_version_record(encode_version_record(VersionRecord{})), VersionRecord{});
}

TEST(VersionRecord, RefusesRecordsItCannotWrite) {
  VersionRecord r = sample();
  // A value holding a NUL could not be read back, since each stored value ends at its first NUL.
  r.string_tables[0].strings[0].value = std::u16string(u"a\0b", 3);
  EXPECT_THROW(encode_version_record(r), resources::InvalidVersionRecord);
  r = sample();
  // A four-character table key is refused, while the sample's eight-character keys are written.
  r.string_tables[0].key = u"0C0A";
  EXPECT_THROW(encode_version_record(r), resources::InvalidVersionRecord);
  r = sample();
  // 40000 units make 80000 bytes, more than the 16-bit length fields can hold.
  r.string_tables[0].strings[0].value = std::u16string(40000, u'x');
  EXPECT_THROW(encode_version_record(r), resources::InvalidVersionRecord);
}

TEST(VersionRecord, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
  const Bytes whole = encode_version_record(sample());
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(decode_version_record(cut), MalformedVersionRecord) << n << " bytes";
  }
}

TEST(VersionRecord, MalformedRecordsAreRefused) {
  const Bytes good = encode_version_record(sample());
  // The offsets match the layout test: table = 92 + 36 = 128, and its first string starts 24 bytes
  // later, at 152.
  const std::size_t fixed = 40, string_info = 92, table = string_info + 36;
  const std::size_t first_string = table + 24;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  const std::vector<Case> cases = {
      {"signature", [&](Bytes& b) { b[fixed] ^= 1; }},
      {"structure version", [&](Bytes& b) { b[fixed + 6] = 2; }},
      {"root length past the end", [](Bytes& b) { add_u16(b, 0, 4); }},
      {"root length short of the data", [](Bytes& b) { add_u16(b, 0, -8); }},
      {"fixed part length", [](Bytes& b) { b[2] = 48; }},
      {"root key", [](Bytes& b) { b[6] = 'W'; }},
      {"block type", [&](Bytes& b) { b[string_info + 4] = 7; }},
      {"unknown child", [&](Bytes& b) { b[string_info + 6] = 'Z'; }},
      {"table key not hex", [&](Bytes& b) { b[table + 6] = 'G'; }},
      {"child longer than its parent", [&](Bytes& b) { add_u16(b, first_string, 200); }},
      {"child shorter than its header",
       [&](Bytes& b) { b[first_string] = 4, b[first_string + 1] = 0; }},
      {"value past its block", [&](Bytes& b) { add_u16(b, first_string + 2, 40); }},
      {"value without its NUL", [&](Bytes& b) { add_u16(b, first_string + 2, -1); }},
      {"child off its 4-byte boundary",
       [&](Bytes& b) {
         // Two bytes inserted before the table move it to 130, which is off the 4-byte boundary.
         // The enclosing lengths grow by 2 so that only the alignment is wrong.
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(table), {0, 0});
         add_u16(b, string_info, 2);
         add_u16(b, 0, 2);
       }},
      {"trailing bytes",
       [](Bytes& b) {
         // Four zero bytes after the record are refused, while two are accepted in the last test.
         b.insert(b.end(), {0, 0, 0, 0});
       }},
      {"trailing garbage", [](Bytes& b) { b.push_back(1); }},
  };
  for (const auto& c : cases) {
    Bytes b = good;
    c.spoil(b);
    EXPECT_THROW(decode_version_record(b), MalformedVersionRecord) << c.what;
  }
  // A key that runs to the end of its block with no NUL.
  Bytes keyless(16, 'A');
  // The block claims 16 bytes with no value and type 0, but its key is 'A' units all the way to
  // the end with no NUL.
  keyless[0] = 16, keyless[1] = 0, keyless[2] = keyless[3] = keyless[4] = keyless[5] = 0;
  EXPECT_THROW(decode_version_record(keyless), MalformedVersionRecord);
}

TEST(VersionRecord, ZeroPaddingUpToFourBytesAfterTheRecordIsAccepted) {
  Bytes b = encode_version_record(sample());
  b.insert(b.end(), {0, 0});
  EXPECT_EQ(decode_version_record(b), sample());
}

}  // namespace
