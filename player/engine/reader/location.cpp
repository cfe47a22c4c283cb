#include "player/engine/reader/location.h"

namespace player::reader {

std::string Location::host_field() const {
  return host;
}
std::string Location::to_string() const {
  return scheme + "://" + host + target;
}
std::optional<Location> parse_location(std::string_view) {
  return std::nullopt;
}
std::optional<Location> resolve_redirect(const Location&, std::string_view) {
  return std::nullopt;
}

}  // namespace player::reader
