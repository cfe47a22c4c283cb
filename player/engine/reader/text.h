#pragma once

#include <string_view>

namespace player::reader {

// ASCII-only case folding: header names and URI schemes are ASCII, and a locale must not change
// how a server's answer is read.
bool equals_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

// Without the spaces and tabs around it.
std::string_view trim_blanks(std::string_view text);

}  // namespace player::reader
