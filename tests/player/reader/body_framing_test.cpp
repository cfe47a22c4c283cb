// Where an answer's body ends, from its head alone: the cases the reader's own test servers do
// not reach.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "player/engine/reader/body_framing.h"

namespace {

using player::reader::BodyFraming;
using player::reader::ResponseHead;

std::string describe(const player::reader::FramingResult& result) {
  if (const auto* bad = std::get_if<std::string>(&result)) return "bad: " + *bad;
  const auto& framing = std::get<BodyFraming>(result);
  switch (framing.kind) {
    case BodyFraming::Kind::UntilClose:
      return "until close";
    case BodyFraming::Kind::Length:
      return "length " + std::to_string(framing.length);
    case BodyFraming::Kind::Chunked:
      return "chunked";
  }
  return "?";
}

TEST(BodyFraming, FollowsTheHeadAndRefusesWhatContradictsItself) {
  struct Case {
    const char* what;
    ResponseHead head;
    std::string expected;
  };
  const Case cases[] = {
      {"Icecast", {"HTTP/1.0", 200, "OK", {{"Content-Type", "audio/mpeg"}}}, "until close"},
      {"a length", {"HTTP/1.1", 200, "OK", {{"content-length", "42"}}}, "length 42"},
      {"the same length twice, in a list",
       {"HTTP/1.1", 200, "OK", {{"Content-Length", "42, 42"}, {"Content-Length", "42"}}},
       "length 42"},
      {"two lengths in a list",
       {"HTTP/1.1", 200, "OK", {{"Content-Length", "42, 43"}}},
       "bad: two different Content-Length values"},
      {"a length and a word",
       {"HTTP/1.1", 200, "OK", {{"Content-Length", "42"}, {"Content-Length", "many"}}},
       "bad: a Content-Length that is not one number"},
      // Old stream servers put any number there and stream on.
      {"a length too long to count",
       {"HTTP/1.0", 200, "OK", {{"Content-Length", "99999999999999999999999999"}}},
       "until close"},
      {"no content", {"HTTP/1.1", 204, "No Content", {{"Content-Length", "9"}}}, "length 0"},
      {"chunked, any case", {"HTTP/1.1", 200, "OK", {{"Transfer-Encoding", "Chunked"}}}, "chunked"},
      {"chunked after gzip",
       {"HTTP/1.1", 200, "OK", {{"Transfer-Encoding", "gzip, chunked"}}},
       "chunked"},
      {"chunked in a second field",
       {"HTTP/1.1", 200, "OK", {{"Transfer-Encoding", "gzip"}, {"Transfer-Encoding", "chunked"}}},
       "chunked"},
      {"ICY with a transfer coding",
       {"ICY", 200, "OK", {{"Transfer-Encoding", "chunked"}}},
       "until close"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(player::reader::framing_of(c.head)), c.expected) << c.what;
}

}  // namespace
