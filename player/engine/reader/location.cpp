/*
 * Parses stream addresses into a Location's parts and resolves redirect targets against the
 * current address. parse_location trims the text and refuses control characters, then hands it to
 * parse_absolute. That maps icy and icyx to http and https and leaves authority, port and path to
 * parse_hierarchical, while request_target percent-encodes the path and query for the request
 * line. resolve_redirect reuses the same pieces for absolute and "//" references, builds relative
 * ones from the current target, and uses remove_dot_segments to collapse "." and "..". host_field
 * and to_string turn a Location back into text.
 */
#include "player/engine/reader/location.h"

#include <algorithm>
#include <charconv>

#include "player/engine/reader/text.h"

namespace player::reader {

namespace {

std::uint16_t default_port(std::string_view scheme) {
  return scheme == "https" ? 443 : 80;
}

// Bytes 0x80 and above pass this check; they are percent-encoded later, in the target.
bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

std::string_view trim_address(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // Text made only of blanks comes back empty.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The scheme of an absolute address ("HTTP://x" -> "http"), or nullopt for a relative one.
std::optional<std::string> scheme_of(std::string_view address) {
  const auto colon = address.find(':');
  // A leading colon, or no colon at all, makes the address relative.
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  std::string scheme;
  for (char c : address.substr(0, colon)) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The first character must be a letter; later ones may also be digits, '+', '-' or '.', so
    // "1x:" gives nullopt.
    if (!alpha && (scheme.empty() || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
      return std::nullopt;
    // Setting bit 0x20 lowercases an ASCII letter.
    scheme += alpha ? static_cast<char>(c | 0x20) : c;
  }
  return scheme;
}

// Path and query as a request line may carry them: what may not stand there is percent-encoded,
// and a '%' is taken as already encoding something.
std::string request_target(std::string_view path, std::string_view query) {
  std::string target;
  const auto add = [&](std::string_view part) {
    for (char c : part) {
      const auto u = static_cast<unsigned char>(c);
      // '%' is not in the list, so an already-encoded "%20" stays as it is and an encoded target
      // passed through again is unchanged; a space becomes "%20" and byte 0xC3 becomes "%C3".
      if (u >= 0x80 || std::string_view(" \"<>\\^`{|}").find(c) != std::string_view::npos) {
        constexpr char kHex[] = "0123456789ABCDEF";
        target += '%';
        target += kHex[u >> 4];
        target += kHex[u & 15];
      } else {
        target += c;
      }
    }
  };
  if (path.empty() || path.front() != '/') target += '/';
  add(path);
  if (!query.empty()) add(query);  // with its '?'
  return target;
}

bool valid_host(std::string_view host, bool bracketed) {
  if (host.empty()) return false;
  // Brackets hold an IPv6 address, so only hex digits, ':' and '.' may stand inside them.
  if (bracketed)
    return host.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
  return host.find_first_of(" \"<>\\^`{|}[]@:/?#") == std::string_view::npos;
}

// "//authority/path?query#fragment" after the scheme's colon, scheme already known.
std::optional<Location> parse_hierarchical(std::string scheme, std::string_view rest) {
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  // The fragment is cut off before the authority's end is looked for.
  rest = rest.substr(0, rest.find('#'));
  const auto authority_end = std::min(rest.find_first_of("/?"), rest.size());
  auto authority = rest.substr(0, authority_end);
  const auto path_and_query = rest.substr(authority_end);

  Location location;
  location.scheme = std::move(scheme);
  // The last '@' ends the userinfo, so "u:p@ss@host" keeps "u:p@ss" as the userinfo and "host" as
  // the host.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    location.userinfo = authority.substr(0, at);
    if (location.userinfo.find_first_of(" \"<>\\^`{|}[]") != std::string::npos) return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  bool bracketed = false;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    const auto after = authority.substr(close + 1);
    // After ']' only a ':' and a port may follow; "[::1]x" is refused.
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty()) port = after.substr(1);
    bracketed = true;
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (!valid_host(host, bracketed)) return std::nullopt;
  location.host = host;
  location.port = default_port(location.scheme);
  // An empty port, as in "h:/", keeps the scheme's default.
  if (!port.empty()) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole port must be digits, with a value from 1 to 65535; a number too large to fit comes
    // back from from_chars as an error.
    if (error != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535)
      return std::nullopt;
    location.port = static_cast<std::uint16_t>(value);
  }
  // The query keeps its '?' and goes to request_target as it is.
  const auto query_start = std::min(path_and_query.find('?'), path_and_query.size());
  location.target =
      request_target(path_and_query.substr(0, query_start), path_and_query.substr(query_start));
  return location;
}

std::optional<Location> parse_absolute(std::string_view address, bool from_listener) {
  auto scheme = scheme_of(address);
  if (!scheme) return std::nullopt;
  const auto rest = address.substr(scheme->size() + 1);
  // icy and icyx name the same streams over plain and TLS connections.
  if (from_listener && *scheme == "icy") scheme = "http";
  if (from_listener && *scheme == "icyx") scheme = "https";
  if (*scheme != "http" && *scheme != "https") return std::nullopt;
  return parse_hierarchical(std::move(*scheme), rest);
}

// Resolves "." and ".." in a path, as a browser does.
std::string remove_dot_segments(std::string_view input) {
  std::string output;
  const auto drop_last_segment = [&] {
    const auto slash = output.rfind('/');
    output.erase(slash == std::string::npos ? 0 : slash);
  };
  // A trace: "/a/b/../c" moves "/a", then "/b", into the output; "/../c" then drops "/b" and
  // leaves "/c", ending at "/a/c".
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./") || input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      input.remove_prefix(3);
      // Going above the root just empties the output, so "/../x" ends as "/x".
      drop_last_segment();
    } else if (input == "/..") {
      input = "/";
      drop_last_segment();
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // Otherwise one segment, with its leading '/', moves to the output.
      const auto end = std::min(input.find('/', 1), input.size());
      output += input.substr(0, end);
      input.remove_prefix(end);
    }
  }
  return output;
}

}  // namespace

std::string Location::host_field() const {
  // A host with a colon is an IPv6 address and gets its brackets back: "::1" on port 8000 over
  // http gives "[::1]:8000".
  std::string field = host.find(':') == std::string::npos ? host : "[" + host + "]";
  if (port != default_port(scheme)) field += ":" + std::to_string(port);
  return field;
}

std::string Location::to_string() const {
  return scheme + "://" + host_field() + target;
}

std::optional<Location> parse_location(std::string_view address) {
  address = trim_address(address);
  // Checked after trimming, so CR and LF around the address are taken away, but inside it they
  // refuse the address.
  if (has_control_character(address)) return std::nullopt;
  return parse_absolute(address, true);
}

std::string without_credentials(std::string_view address) {
  const auto scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return std::string(address);
  const auto authority_start = scheme_end + 3;
  const auto authority_end =
      std::min(address.find_first_of("/?#", authority_start), address.size());
  const auto at = address.substr(authority_start, authority_end - authority_start).rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  return std::string(address.substr(0, authority_start)) +
         std::string(address.substr(authority_start + at + 1));
}

std::optional<Location> resolve_redirect(const Location& current, std::string_view location_field) {
  auto reference = trim_address(location_field);
  if (reference.empty() || has_control_character(reference)) return std::nullopt;
  if (scheme_of(reference)) return parse_absolute(reference, false);
  // A "//" reference keeps the current scheme but takes its host, port and userinfo from the
  // reference itself.
  if (reference.starts_with("//")) return parse_hierarchical(current.scheme, reference);

  reference = reference.substr(0, reference.find('#'));
  const auto query_start = std::min(reference.find('?'), reference.size());
  const auto path = reference.substr(0, query_start);
  const auto query = reference.substr(query_start);
  const std::string_view base(current.target);
  const auto base_path = base.substr(0, std::min(base.find('?'), base.size()));

  // A relative reference keeps the current scheme, userinfo, host and port; only the target
  // changes.
  Location next = current;
  if (path.empty()) {
    // An empty path keeps the current path: "?q" replaces the query, and a reference with neither
    // a path nor a query keeps the current query too.
    next.target = request_target(base_path, query.empty() ? base.substr(base_path.size()) : query);
  } else if (path.front() == '/') {
    next.target = request_target(remove_dot_segments(path), query);
  } else {
    // Takes the base's directory up to and including its last '/': from "/radio/live.m3u?x", the
    // reference "stream" becomes "/radio/stream".
    const auto directory = base_path.substr(0, base_path.rfind('/') + 1);
    next.target =
        request_target(remove_dot_segments(std::string(directory) + std::string(path)), query);
  }
  return next;
}

}  // namespace player::reader
