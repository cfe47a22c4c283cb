#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "player/engine/reader/response_head.h"

namespace player::reader {

// How an answer's body ends, as its head says.
struct BodyFraming {
  enum class Kind {
    UntilClose,  // the server's close ends it: a live stream, or an old server's file
    Length,      // after `length` bytes
    Chunked,     // at the last chunk
  };
  Kind kind = Kind::UntilClose;
  std::uint64_t length = 0;
};

// The framing of the body that follows `head`, or why it cannot be trusted. Contradictory
// framing is how responses are smuggled past a proxy, so it is refused rather than guessed at:
// two different lengths, or a transfer coding together with a length. "chunked" counts only as
// the last transfer coding; HTTP/1.0 and ICY answers have no transfer codings, so such a field
// there leaves the body to the close. A length too long to count is no length (old stream
// servers send any number there and stream for ever).
using FramingResult = std::variant<BodyFraming, std::string>;
FramingResult framing_of(const ResponseHead& head);

}  // namespace player::reader
