#include "base/title_text.h"

#include "base/utf8.h"

namespace base {
namespace {

// Longer than anyone reads in a title: some stations put whole adverts in theirs, ICY allows
// 4 KB and a page's title or address has no limit at all. A caption or a strip ends what it
// cannot fit with "…" anyway; the cut keeps tooltips, window lists and the desktop's media
// controls from showing a wall of text.
constexpr std::size_t kLongestText = 300;

bool blank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0;
}

}  // namespace

std::string title_text(std::u32string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin]))
    ++begin;
  while (end > begin && blank(text[end - 1]))
    --end;
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = begin; i < end; ++i) {
    char32_t c = text[i];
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

std::string title_text(std::string_view bytes) {
  return title_text(utf8::decode_or_latin1(bytes));
}

}  // namespace base
