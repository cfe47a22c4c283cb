#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

namespace base {

// Reads little-endian fields from a record, never past its end. Every reader of a stored record
// reports what it cannot accept in its own words: `fail(offset, spanish, english)` throws the
// reader's own error. Reads go front to back; `*_at` reads look anywhere without moving.
class ByteReader {
 public:
  using Fail =
      std::function<void(std::size_t offset, const std::string& es, const std::string& en)>;

  ByteReader(std::span<const std::uint8_t> bytes, Fail fail)
      : bytes_(bytes), fail_(std::move(fail)) {}

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return bytes_.size() - offset_; }

  std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint64_t u64() { return take(8); }
  std::span<const std::uint8_t> bytes(std::size_t count) {
    need(offset_, count);
    auto part = bytes_.subspan(offset_, count);
    offset_ += count;
    return part;
  }

  std::uint16_t u16_at(std::size_t at) const { return static_cast<std::uint16_t>(read(at, 2)); }
  std::uint32_t u32_at(std::size_t at) const { return static_cast<std::uint32_t>(read(at, 4)); }

  // A field that must hold one value.
  void expect_u32(std::uint32_t value, const std::string& es, const std::string& en) {
    const std::size_t at = offset_;
    if (u32() != value) fail(at, es, en);
  }
  void expect_end() const {
    if (remaining() != 0)
      fail(offset_, std::to_string(remaining()) + " bytes de más al final",
           std::to_string(remaining()) + " bytes too many at the end");
  }
  [[noreturn]] void fail(std::size_t at, const std::string& es, const std::string& en) const;

 private:
  void need(std::size_t at, std::size_t count) const {
    if (at > bytes_.size() || count > bytes_.size() - at)
      fail(at, "el registro se acaba antes de tiempo", "the record ends too soon");
  }
  std::uint64_t read(std::size_t at, std::size_t count) const;
  std::uint64_t take(std::size_t count) {
    const auto value = read(offset_, count);
    offset_ += count;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  Fail fail_;
  std::size_t offset_ = 0;
};

}  // namespace base
