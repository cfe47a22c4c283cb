/*
 * Raw tag bytes become code points, each C1 code point the table fills is swapped for its
 * Windows-1252 character, and the result is cleaned for display by base::title_text.
 */
#include "player/engine/tag_text.h"

#include <array>

#include "base/title_text.h"
#include "base/utf8.h"

namespace player {
namespace {

// Windows-1252's characters at 0x80..0x9F (0 where the code page leaves a hole).
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t from_windows_1252(char32_t c) {
  // Only 0x80..0x9F with a non-zero entry change; a hole such as 0x81, and every other code point,
  // passes through as it came.
  if (c >= 0x80 && c <= 0x9F && kWindows1252High[c - 0x80] != 0) return kWindows1252High[c - 0x80];
  return c;
}

}  // namespace

std::string tag_text(std::string_view raw) {
  std::u32string text = base::utf8::decode_or_latin1(raw);
  for (char32_t& c : text)
    c = from_windows_1252(c);
  return base::title_text(text);
}

}  // namespace player
