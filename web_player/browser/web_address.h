#pragma once

#include <string>

namespace web_player {

// Whether the browser loads an address: only web addresses (http or https) that name a host.
// Anything else (a local file, another scheme, "http:///", text that is no address) shows the
// browser's own page instead.
bool is_web_address(const std::string& address);

}  // namespace web_player
