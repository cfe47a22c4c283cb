/*
 * Turns raw tag bytes into displayable UTF-8. Well-formed UTF-8 is decoded as such, and any other
 * string is read one byte per code point. Blanks are then trimmed from both ends, code points
 * 0x80..0x9F are mapped through the Windows-1252 table, and the remaining control characters are
 * dropped before re-encoding.
 */
#include "player/tag_text.h"

#include <array>
#include <cstdint>
#include <optional>

namespace player {
namespace {

// Windows-1252's characters at 0x80..0x9F (0 where the code page leaves a hole).
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t from_windows_1252(char32_t c) {
  // A table hole (0) leaves the code point unchanged, so it stays in the control range and
  // tag_text drops it.
  if (c >= 0x80 && c <= 0x9F && kWindows1252High[c - 0x80] != 0) return kWindows1252High[c - 0x80];
  return c;
}

void append_utf8(std::string& out, char32_t cp) {
  // Picks the length by range: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, else 4. For
  // example, U+00E9 becomes C3 A9.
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

// The code points of well-formed UTF-8, or nothing if the bytes are not UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    char32_t min;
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
    // The lead byte needs `extra` bytes after it. Fewer left, as with a lone C3 at the end,
    // rejects the whole string.
    if (s.size() - i <= static_cast<std::size_t>(extra) && extra > 0) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (below `min`, such as C0 80 for zero), values past 0x10FFFF and
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

bool blank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0;
}

}  // namespace

std::string tag_text(std::string_view raw) {
  std::u32string text;
  // One bad sequence sends the whole string down the byte-per-code-point path; mixed encodings are
  // not decoded piecewise.
  if (auto utf8 = decode_utf8(raw)) {
    text = std::move(*utf8);
  } else {
    for (char c : raw)
      text.push_back(static_cast<unsigned char>(c));
  }
  std::size_t begin = 0;
  std::size_t end = text.size();
  // Only the ends are trimmed. Tabs and line breaks inside the text are dropped below as controls,
  // so the words on either side of them meet.
  while (begin < end && blank(text[begin]))
    ++begin;
  while (end > begin && blank(text[end - 1]))
    --end;
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    char32_t c = from_windows_1252(text[i]);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;  // controls show as boxes
    append_utf8(out, c);
  }
  return out;
}

}  // namespace player
