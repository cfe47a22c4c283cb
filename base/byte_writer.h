#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace base {

// Appends little-endian fields to a record; `*_at` overwrite a field already written (a length
// known only once what follows it is written).
class ByteWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void u64(std::uint64_t v) { put(v, 8); }
  void bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // Zeros up to the next multiple of `alignment`.
  void pad_to(std::size_t alignment) { zeros((alignment - bytes_.size() % alignment) % alignment); }

  void u16_at(std::size_t at, std::uint16_t v) { put_at(at, v, 2); }

  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  void put(std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void put_at(std::size_t at, std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      bytes_.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace base
