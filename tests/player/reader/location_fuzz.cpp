// libFuzzer target for addresses and redirects: whatever a listener types or a server puts in a
// Location field, what comes out is an http or https address whose request line and Host field
// cannot carry a blank, a control character or a second line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/engine/reader/location.h"

namespace {

using player::reader::Location;

bool fit_for_a_request(const Location& l) {
  const auto clean = [](std::string_view text) {
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
  };
  return (l.scheme == "http" || l.scheme == "https") && !l.host.empty() && l.port != 0 &&
         !l.target.empty() && l.target.front() == '/' && clean(l.target) && clean(l.host_field()) &&
         clean(l.userinfo);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto given = player::reader::parse_location(text)) {
    if (!fit_for_a_request(*given)) std::abort();
    // What the address is written back as reads as the same address.
    const auto again = player::reader::parse_location(given->to_string());
    if (!again || again->to_string() != given->to_string()) std::abort();
  }
  static const auto base = player::reader::parse_location("http://radio.example:8000/a/b?c");
  if (const auto next = player::reader::resolve_redirect(*base, text))
    if (!fit_for_a_request(*next)) std::abort();
  return 0;
}
