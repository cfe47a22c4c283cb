/*
 * Formats a value as 0x and uppercase hex digits, zero-padded to at least `digits` places.
 */
#include "base/hex.h"

#include <cstdio>

namespace base {

std::string hex(std::uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

}  // namespace base
