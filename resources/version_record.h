// The Windows version record (the VS_VERSIONINFO resource): our own writer and reader.
//
// The record is a tree of blocks. Each block is a 6-byte header (total length, value length,
// type: 0 binary, 1 text), a NUL-terminated UTF-16 key, padding to 4 bytes, the value, padding
// to 4 bytes, then its child blocks, each starting on a 4-byte boundary. The root block
// "VS_VERSION_INFO" holds the 52-byte fixed part as its value; its children are
// "StringFileInfo" (string tables keyed by language and code page, e.g. "0C0A04B0") and
// "VarFileInfo" (the "Translation" pairs). Little-endian throughout; a block's length covers
// its children but not the padding after its last one.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace resources {

// A four-part version, most significant first: 1.0.0.0 is {1, 0, 0, 0}.
struct FourPartVersion {
  std::uint16_t parts[4] = {0, 0, 0, 0};
  friend bool operator==(const FourPartVersion&, const FourPartVersion&) = default;
};

// The fixed part (VS_FIXEDFILEINFO) apart from its signature and structure version, which
// the writer puts in and the reader checks.
struct FixedVersionInfo {
  FourPartVersion file_version;
  FourPartVersion product_version;
  std::uint32_t flags_mask = 0;
  std::uint32_t flags = 0;
  std::uint32_t operating_system = 4;  // 32-bit Windows
  std::uint32_t file_type = 1;         // application
  std::uint32_t file_subtype = 0;
  std::uint64_t file_date = 0;
  friend bool operator==(const FixedVersionInfo&, const FixedVersionInfo&) = default;
};

struct VersionString {
  std::u16string key;
  std::u16string value;
  friend bool operator==(const VersionString&, const VersionString&) = default;
};

// One string table: its key names the language and code page in eight hex digits.
struct VersionStringTable {
  std::u16string key;
  std::vector<VersionString> strings;  // in record order
  friend bool operator==(const VersionStringTable&, const VersionStringTable&) = default;
};

struct VersionTranslation {
  std::uint16_t language = 0;
  std::uint16_t code_page = 0;
  friend bool operator==(const VersionTranslation&, const VersionTranslation&) = default;
};

struct VersionRecord {
  FixedVersionInfo fixed;
  std::vector<VersionStringTable> string_tables;
  std::vector<VersionTranslation> translations;
  friend bool operator==(const VersionRecord&, const VersionRecord&) = default;
};

// The record given cannot be written (a key or value with a NUL, a block over 64 KiB).
class InvalidVersionRecord : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The bytes are not a version record this reader accepts: lengths that disagree or overrun,
// blocks off their 4-byte boundary, keys without their NUL, unknown or misplaced keys, a
// fixed part without its signature.
class MalformedVersionRecord : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> encode_version_record(const VersionRecord& record);

// Throws MalformedVersionRecord; never reads outside `bytes`.
VersionRecord decode_version_record(std::span<const std::uint8_t> bytes);

}  // namespace resources
