#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace player::reader {

// A stream's address, checked and taken apart for the request.
struct Location {
  std::string scheme;    // "http" or "https" ("icy" and "icyx" are read as these)
  std::string userinfo;  // as written before '@', percent-encoded; usually empty
  std::string host;      // a name or an address; an IPv6 address without its brackets
  std::uint16_t port = 0;
  std::string target;  // path and query as sent on the request line; starts with '/'

  bool tls() const { return scheme == "https"; }
  // The Host field's value: the port only when it is not the scheme's default.
  std::string host_field() const;
  // The whole address again (without userinfo), e.g. for a message or a redirect's base.
  std::string to_string() const;
};

// Reads an address given to the player: http, https, icy and icyx, a host, an optional port, a
// path and query (a fragment is dropped). Blanks around it are ignored; characters not allowed
// on a request line (spaces, non-ASCII) are percent-encoded; control characters are refused.
std::optional<Location> parse_location(std::string_view address);

// The address without the user and password written before its host, for anything shown or
// logged. An address that cannot be read loses everything between "://" and the last '@' of its
// authority all the same.
std::string without_credentials(std::string_view address);

// Where a redirect leads: the Location field's value, absolute ("https://host/x") or relative
// ("//host/x", "/x", "x", "?q") to `current`. Only http and https targets: a server cannot send
// the player to a file or any other scheme.
std::optional<Location> resolve_redirect(const Location& current, std::string_view location_field);

}  // namespace player::reader
