#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8 in and out, for the texts read from stations, pages and stored states.
namespace base::utf8 {

// The code points of well-formed UTF-8; nothing if the bytes are not UTF-8 (overlong forms and
// surrogates included).
std::optional<std::u32string> decode(std::string_view bytes);

void append(std::string& out, char32_t code_point);

// The code points of UTF-8 text; bytes that are not UTF-8 are read one by one as Latin-1.
std::u32string decode_or_latin1(std::string_view bytes);

}  // namespace base::utf8
