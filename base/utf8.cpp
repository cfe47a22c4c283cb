/*
 * decode walks one sequence at a time and gives up at the first fault; decode_or_latin1 then takes
 * every byte as its own code point, and append encodes code points back into bytes.
 */
#include "base/utf8.h"

namespace base::utf8 {

std::optional<std::u32string> decode(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    char32_t cp;
    char32_t min;
    // The lead byte sets the count of continuation bytes, the payload bits it carries and the
    // least code point that length may hold: 0xC3 gives 1, 0x03 and 0x80.
    if (b < 0x80)
      extra = 0, cp = b, min = 0;
    else if ((b & 0xE0) == 0xC0)
      extra = 1, cp = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
      extra = 2, cp = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
      extra = 3, cp = b & 0x07, min = 0x10000;
    else
      return std::nullopt;
    if (s.size() - i <= extra && extra > 0) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 and is kept; C0 80 gives 0, below its minimum of 0x80,
    // and is rejected as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u32string decode_or_latin1(std::string_view bytes) {
  // One bad byte makes the whole text Latin-1: C3 A9 E9 becomes three code points, "Ã©é".
  if (auto decoded = decode(bytes)) return std::move(*decoded);
  std::u32string out;
  for (char c : bytes)
    out.push_back(static_cast<unsigned char>(c));
  return out;
}

}  // namespace base::utf8
