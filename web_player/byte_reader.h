#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "forms/runtime_error.h"

namespace web_player {

// Reads little-endian fields from a stored record, never past its end. What goes wrong is
// reported through `fail(offset, spanish, english)`, which throws: every decoder of a stored
// state names the record and the offset of the first field it could not accept.
class ByteReader {
 public:
  using Fail = std::function<forms::RuntimeError(std::size_t offset, const std::string& es,
                                                 const std::string& en)>;

  ByteReader(std::span<const std::uint8_t> bytes, Fail fail) : bytes_(bytes), fail_(fail) {}

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return bytes_.size() - offset_; }

  std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
  std::span<const std::uint8_t> bytes(std::size_t count) {
    need(count);
    auto part = bytes_.subspan(offset_, count);
    offset_ += count;
    return part;
  }

  // A field that must hold one value.
  void expect_u32(std::uint32_t value, const std::string& es, const std::string& en) {
    const std::size_t at = offset_;
    if (u32() != value) throw fail_(at, es, en);
  }
  void expect_end() {
    if (remaining() != 0)
      throw fail_(offset_, std::to_string(remaining()) + " bytes de más al final",
                  std::to_string(remaining()) + " bytes too many at the end");
  }
  [[noreturn]] void fail(std::size_t at, const std::string& es, const std::string& en) const {
    throw fail_(at, es, en);
  }

 private:
  void need(std::size_t count) {
    if (count > remaining())
      throw fail_(offset_, "el registro se acaba antes de tiempo", "the record ends too soon");
  }
  std::uint64_t take(std::size_t count) {
    need(count);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
      value |= static_cast<std::uint64_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += count;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  Fail fail_;
  std::size_t offset_ = 0;
};

// Appends little-endian fields to a record.
class ByteWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  void put(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
      bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

// "0x1A" style offsets for error descriptions.
std::string hex_offset(std::size_t offset);

}  // namespace web_player
