#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace player::reader {

// The status line and header fields of a server's answer.
struct ResponseHead {
  std::string protocol;  // "HTTP/1.0", "HTTP/1.1" or "ICY" (old stream servers answer "ICY 200 OK")
  int status = 0;
  std::string reason;
  // In the order sent; names as sent, values without surrounding blanks. A folded line (one
  // starting with a blank) is joined to the field before it with one space, as HTTP/1.0-era
  // servers meant it.
  std::vector<std::pair<std::string, std::string>> fields;

  // The first field of that name, compared case-insensitively.
  std::optional<std::string> field(std::string_view name) const;
};

namespace head {
struct NeedMore {};
struct Done {
  ResponseHead head;
  // How many bytes of the last feed() belonged to the head: the rest is the body's start.
  std::size_t consumed = 0;
};
struct Bad {
  std::string why;
};
}  // namespace head

using ParseResult = std::variant<head::NeedMore, head::Done, head::Bad>;

// Reads a response head from bytes as they arrive, in pieces of any size. The head is refused
// past kMaxHeadBytes or kMaxFields, so a server that never ends its head costs nothing.
class ResponseHeadParser {
 public:
  static constexpr std::size_t kMaxHeadBytes = 16 * 1024;
  static constexpr std::size_t kMaxFields = 100;

  // Once Done or Bad has been returned, the parser keeps returning Bad.
  ParseResult feed(std::string_view bytes);

 private:
  std::optional<std::string> take_line(std::string_view line);  // nullopt: fine so far
  std::optional<std::string> take_status_line(std::string_view line);
  std::optional<std::string> take_field_line(std::string_view line);

  ResponseHead head_;
  std::string line_;  // the line being read, without its end
  std::size_t head_bytes_ = 0;
  bool status_read_ = false;
  bool last_line_was_field_ = false;  // where a folded line belongs
  bool finished_ = false;
};

}  // namespace player::reader
