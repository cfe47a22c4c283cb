#include "player/engine/tag_text.h"

#include "player/engine/utf8.h"

#include <array>
#include <cstdint>

namespace player {
namespace {

// Windows-1252's characters at 0x80..0x9F (0 where the code page leaves a hole).
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t from_windows_1252(char32_t c) {
  if (c >= 0x80 && c <= 0x9F && kWindows1252High[c - 0x80] != 0) return kWindows1252High[c - 0x80];
  return c;
}

// Longer than anyone reads in a now-playing line: some stations put whole adverts in their
// titles, and ICY allows 4 KB. The strip ends what it cannot fit with "…" anyway; the cut
// keeps the tooltip and the desktop's media controls from showing a wall of text.
constexpr std::size_t kLongestText = 300;

bool blank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0;
}

}  // namespace

std::string tag_text(std::string_view raw) {
  std::u32string text;
  if (auto decoded = utf8::decode(raw)) {
    text = std::move(*decoded);
  } else {
    for (char c : raw)
      text.push_back(static_cast<unsigned char>(c));
  }
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin]))
    ++begin;
  while (end > begin && blank(text[end - 1]))
    --end;
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = begin; i < end; ++i) {
    char32_t c = from_windows_1252(text[i]);
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';    // one line: "Artist\r\nSong"
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;  // controls show as boxes
    if (kept == kLongestText) {
      utf8::append(out, U'…');
      break;
    }
    utf8::append(out, c);
    ++kept;
  }
  return out;
}

}  // namespace player
