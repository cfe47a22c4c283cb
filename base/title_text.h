#pragma once

#include <string>
#include <string_view>

namespace base {

// A title from outside the program (a station's tags, a page's title or address) as one line
// fit to show in a caption, a strip or a tooltip: surrounding blanks go, line breaks and tabs
// inside become spaces, control characters go, and a text of more than 300 characters ends in
// "…". Bytes that are not UTF-8 are read as Latin-1.
std::string title_text(std::u32string_view code_points);
std::string title_text(std::string_view bytes);

}  // namespace base
