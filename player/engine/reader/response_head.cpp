#include "player/engine/reader/response_head.h"

#include <algorithm>

#include "player/engine/reader/text.h"

namespace player::reader {

std::optional<std::string> ResponseHead::field(std::string_view name) const {
  for (const auto& [n, value] : fields)
    if (equals_ignoring_case(n, name)) return value;
  return std::nullopt;
}

namespace {

constexpr std::string_view kNotAnAnswer = "not an HTTP or ICY answer";

// Whether what has come of the status line can still begin one of the answers we read, so a
// server that sends no head at all is turned away at its first bytes, not after 16 KiB.
bool could_be_status_line(std::string_view start) {
  for (std::string_view protocol : {"HTTP/1.", "ICY "}) {
    const auto n = std::min(start.size(), protocol.size());
    if (start.substr(0, n) == protocol.substr(0, n)) return true;
  }
  return false;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

ParseResult ResponseHeadParser::feed(std::string_view bytes) {
  if (finished_) return head::Bad{"the head was already read"};
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto eol = bytes.find('\n', pos);
    const auto end = eol == std::string_view::npos ? bytes.size() : eol + 1;
    // The status line's start is judged before the length, so that where the head is refused
    // does not depend on how its bytes were cut.
    line_.append(bytes.substr(pos, end - pos));
    head_bytes_ += end - pos;
    pos = end;
    if (!status_read_ && !could_be_status_line(line_)) {
      finished_ = true;
      return head::Bad{std::string(kNotAnAnswer)};
    }
    if (head_bytes_ > kMaxHeadBytes) {
      finished_ = true;
      return head::Bad{"the head is longer than 16 KiB"};
    }
    if (eol == std::string_view::npos) break;

    std::string_view line(line_);
    line.remove_suffix(1);  // '\n'
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() && status_read_) {
      finished_ = true;
      return head::Done{std::move(head_), pos};
    }
    if (auto why = take_line(line)) {
      finished_ = true;
      return head::Bad{std::move(*why)};
    }
    line_.clear();
  }
  return head::NeedMore{};
}

std::optional<std::string> ResponseHeadParser::take_line(std::string_view line) {
  if (line.find('\0') != std::string_view::npos) return "a NUL byte in the head";
  if (!status_read_) {
    status_read_ = true;
    return take_status_line(line);
  }
  return take_field_line(line);
}

// "HTTP/1.1 200 OK", "HTTP/1.0 302 Found", "ICY 200 OK"; the reason may be missing.
std::optional<std::string> ResponseHeadParser::take_status_line(std::string_view line) {
  const auto space = line.find(' ');
  const auto protocol = line.substr(0, space);
  if (protocol != "HTTP/1.0" && protocol != "HTTP/1.1" && protocol != "ICY")
    return std::string(kNotAnAnswer);
  auto rest = trim_blanks(line.substr(protocol.size()));
  if (rest.size() < 3 || !std::all_of(rest.begin(), rest.begin() + 3, is_digit) ||
      (rest.size() > 3 && rest[3] != ' ' && rest[3] != '\t'))
    return "no status code in the status line";
  head_.protocol = protocol;
  head_.status = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
  head_.reason = trim_blanks(rest.substr(3));
  return std::nullopt;
}

// Lines that are not fields (no colon, an empty name, blanks in the name) are passed over, and
// their folded continuations with them: old servers send such lines and play fine.
std::optional<std::string> ResponseHeadParser::take_field_line(std::string_view line) {
  if (line.front() == ' ' || line.front() == '\t') {
    const auto more = trim_blanks(line);
    if (last_line_was_field_ && !more.empty()) {
      auto& value = head_.fields.back().second;
      if (!value.empty()) value += ' ';
      value += more;
    }
    return std::nullopt;
  }
  const auto colon = line.find(':');
  const auto name = line.substr(0, std::min(colon, line.size()));
  last_line_was_field_ =
      colon != std::string_view::npos && !name.empty() && name.find_first_of(" \t") == name.npos;
  if (!last_line_was_field_) return std::nullopt;
  if (head_.fields.size() == kMaxFields) return "more than 100 header fields";
  head_.fields.emplace_back(std::string(name), std::string(trim_blanks(line.substr(colon + 1))));
  return std::nullopt;
}

}  // namespace player::reader
