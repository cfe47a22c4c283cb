#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8 in and out, for the texts the player reads from stations and from its stored state.
namespace player::utf8 {

// The code points of well-formed UTF-8; nothing if the bytes are not UTF-8 (overlong forms and
// surrogates included).
std::optional<std::u32string> decode(std::string_view bytes);

void append(std::string& out, char32_t code_point);

}  // namespace player::utf8
