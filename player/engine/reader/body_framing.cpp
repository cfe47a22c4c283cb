/*
 * Works out how a response body ends from its status and its Transfer-Encoding and Content-Length
 * fields. Statuses that carry no body are settled first, then transfer codings (as framing only
 * under HTTP/1.1), then lengths. Any contradiction yields an error string instead of a
 * BodyFraming.
 */
#include "player/engine/reader/body_framing.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "player/engine/reader/text.h"

namespace player::reader {
namespace {

// The comma-separated elements of every field called `name`, blanks trimmed, empty ones left out.
std::vector<std::string_view> list_elements(const ResponseHead& head, std::string_view name) {
  std::vector<std::string_view> out;
  for (const auto& [field, value] : head.fields) {
    if (!equals_ignoring_case(field, name)) continue;
    std::string_view rest(value);
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      const auto element = trim_blanks(rest.substr(0, comma));
      if (!element.empty()) out.push_back(element);
      // Empty elements are skipped, so "chunked, ,gzip" yields "chunked" and "gzip", and a
      // trailing comma adds nothing.
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return out;
}

// nullopt for anything but a plain decimal number that fits.
std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first non-digit and reports out_of_range on overflow. So "12abc",
  // "+5", "" and a number above 2^64-1 all give nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

bool has_no_body(int status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

FramingResult framing_of(const ResponseHead& head) {
  using Kind = BodyFraming::Kind;
  // Statuses 1xx, 204 and 304 never have a body, whatever their fields say, so they get zero
  // length before any field is read.
  if (has_no_body(head.status)) return BodyFraming{Kind::Length, 0};

  const auto codings = list_elements(head, "Transfer-Encoding");
  const auto lengths = list_elements(head, "Content-Length");
  if (head.protocol == "HTTP/1.1" && !codings.empty()) {
    if (!lengths.empty()) return std::string("both Transfer-Encoding and Content-Length");
    // A coding after chunked, or none at all, leaves the body to the close.
    if (equals_ignoring_case(codings.back(), "chunked")) return BodyFraming{Kind::Chunked, 0};
    return BodyFraming{Kind::UntilClose, 0};
  }
  if (head.protocol != "HTTP/1.1" && !codings.empty()) return BodyFraming{Kind::UntilClose, 0};

  std::optional<std::uint64_t> length;
  bool unreadable = false;
  // An unreadable value is noted but does not stop the loop, so in "10, x, 12" the two numbers are
  // still reported as conflicting.
  for (auto text : lengths) {
    auto n = decimal(text);
    if (!n) {
      unreadable = true;
      continue;
    }
    if (length && *length != *n) return std::string("two different Content-Length values");
    length = n;
  }
  // "10, 10" gives Length 10, "10, abc" is refused, and "abc" alone, like no field at all, falls
  // through to UntilClose.
  if (length && !unreadable) return BodyFraming{Kind::Length, *length};
  if (length && unreadable) return std::string("a Content-Length that is not one number");
  return BodyFraming{Kind::UntilClose, 0};
}

}  // namespace player::reader
