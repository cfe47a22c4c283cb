#pragma once

#include <cstdint>
#include <string>

namespace base {

// "0x1A": offsets and field values in the descriptions of malformed records.
std::string hex(std::uint64_t value, int digits = 2);

}  // namespace base
