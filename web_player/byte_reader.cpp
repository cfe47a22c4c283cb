/*
 * Formats an offset as 0x and at least two uppercase hex digits, e.g. 10 gives 0x0A.
 */
#include "web_player/byte_reader.h"

#include <cstdio>

namespace web_player {

std::string hex_offset(std::size_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%02zX", offset);
  return text;
}

}  // namespace web_player
