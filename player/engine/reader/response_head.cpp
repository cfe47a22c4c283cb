#include "player/engine/reader/response_head.h"

namespace player::reader {

std::optional<std::string> ResponseHead::field(std::string_view) const {
  return std::nullopt;
}

ParseResult ResponseHeadParser::feed(std::string_view) {
  return head::Bad{"not yet"};
}

}  // namespace player::reader
