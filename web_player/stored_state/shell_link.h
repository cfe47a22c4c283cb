#pragma once

#include <string>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

// The shell link that ends the browser's stored state: a 76-byte header, then (when the link
// has a target) an ID list naming the Internet folder and one web address, then the 4-byte
// terminal block. Nothing else that a shell link may carry (link info, strings, extra data
// blocks) belongs in a browser's state, so a link that has it is refused.
namespace web_player {

inline constexpr std::uint32_t kShellLinkHeaderSize = 76;
inline constexpr std::uint32_t kHasLinkTargetIdList = 0x01;
inline constexpr std::uint32_t kIsUnicode = 0x80;

// Writes the link of a start location; "" writes a link with no target. A location the
// reader would refuse (a character other than printable ASCII, an ID list over 64 KiB) throws
// InvalidStoredState.
void encode_shell_link(base::ByteWriter& out, const std::string& location);

// Reads a link up to and including its terminal block and gives its start location ("" for
// a link with no target). Throws through the reader's failure on anything it cannot accept.
std::string decode_shell_link(base::ByteReader& in);

}  // namespace web_player
