#include "base/byte_reader.h"

#include <stdexcept>

namespace base {

void ByteReader::fail(std::size_t at, const std::string& es, const std::string& en) const {
  fail_(at, es, en);
  // A Fail that returns has broken its promise; the read must not go on either way.
  throw std::runtime_error(en);
}

std::uint64_t ByteReader::read(std::size_t at, std::size_t count) const {
  need(at, count);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value |= static_cast<std::uint64_t>(bytes_[at + i]) << (8 * i);
  return value;
}

}  // namespace base
