#pragma once

#include <string>
#include <string_view>

namespace player::reader {

// The value of an Authorization or Proxy-Authorization field for the user and password written
// before an address's '@' ("user:pass", percent-encoded as in the address): "Basic " and the
// decoded pair in base64. Empty for empty `userinfo`.
std::string basic_credentials(std::string_view userinfo);

}  // namespace player::reader
