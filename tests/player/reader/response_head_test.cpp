// The response head: what servers answer, how far a head may go, and that pieces of any size
// read the same.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "player/engine/reader/response_head.h"
#include "tests/player/reader/pieces.h"

namespace {

using player::reader::ParseResult;
using player::reader::ResponseHead;
using player::reader::ResponseHeadParser;
namespace head = player::reader::head;

// Feeds `bytes` in pieces of `size` until the parser decides; Done's `consumed` is turned into
// an offset in all of `bytes`, so results of different cuts compare directly.
ParseResult parse_in_pieces(std::string_view bytes, std::size_t size) {
  ResponseHeadParser parser;
  std::size_t offset = 0;
  for (auto piece : reader_test::pieces(bytes, size)) {
    auto result = parser.feed(piece);
    if (auto* done = std::get_if<head::Done>(&result)) done->consumed += offset;
    if (!std::holds_alternative<head::NeedMore>(result)) return result;
    offset += piece.size();
  }
  return head::NeedMore{};
}

std::string describe(const ParseResult& result) {
  if (std::holds_alternative<head::NeedMore>(result)) return "need more";
  if (const auto* bad = std::get_if<head::Bad>(&result)) return "bad: " + bad->why;
  const auto& done = std::get<head::Done>(result);
  std::string text = "done at " + std::to_string(done.consumed) + ": " + done.head.protocol + " " +
                     std::to_string(done.head.status) + " '" + done.head.reason + "'";
  for (const auto& [name, value] : done.head.fields)
    text += " [" + name + "=" + value + "]";
  return text;
}

struct HeadCase {
  const char* what;
  std::string bytes;
  std::string expected;  // describe() of the result
};

std::string repeated(std::string_view line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += line;
  return out;
}

TEST(ResponseHead, ReadsWhatServersAnswerInPiecesOfAnySize) {
  const std::string icecast(reader_test::kIcecastHead);
  const HeadCase cases[] = {
      {"old stream server, LF only, body follows", "ICY 200 OK\nicy-name:Uno\n\n\xff\xfb",
       "done at 25: ICY 200 'OK' [icy-name=Uno]"},
      {"redirect", "HTTP/1.1 302 Found\r\nLocation: /other\r\nContent-Length: 0\r\n\r\n",
       "done at 59: HTTP/1.1 302 'Found' [Location=/other] [Content-Length=0]"},
      {"no reason", "HTTP/1.1 200\r\n\r\n", "done at 16: HTTP/1.1 200 ''"},
      {"folded line joined; blanks trimmed; not-a-field lines passed over with their folds",
       "HTTP/1.0 200 OK\r\nX-A:  one \r\n\t two\r\nno colon\r\n  folded onto nothing\r\n"
       ": empty name\r\nbad name: x\r\nX-B:\r\n\r\n",
       "done at 104: HTTP/1.0 200 'OK' [X-A=one two] [X-B=]"},
      {"incomplete", "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n", "need more"},
      {"100 fields", "HTTP/1.0 200 OK\r\n" + repeated("a:b\r\n", 100) + "\r\n",
       "done at 519: HTTP/1.0 200 'OK'" + repeated(" [a=b]", 100)},
      {"101 fields", "HTTP/1.0 200 OK\r\n" + repeated("a:b\r\n", 101) + "\r\n",
       "bad: more than 100 header fields"},
      {"head of 16 KiB", "HTTP/1.0 200 OK\r\nX:" + std::string(16384 - 17 - 6, 'x') + "\r\n\r\n",
       "done at 16384: HTTP/1.0 200 'OK' [X=" + std::string(16384 - 17 - 6, 'x') + "]"},
      {"head one byte longer",
       "HTTP/1.0 200 OK\r\nX:" + std::string(16384 - 17 - 5, 'x') + "\r\n\r\n",
       "bad: the head is longer than 16 KiB"},
      {"a head that never ends", "HTTP/1.0 200 OK\r\n" + std::string(20000, 'x'),
       "bad: the head is longer than 16 KiB"},
      {"audio with no head", "\xff\xfb\x90\x64" + std::string(20000, '\0'),
       "bad: not an HTTP or ICY answer"},
      {"web server's error page", "<html><body>Not here</body></html>\n",
       "bad: not an HTTP or ICY answer"},
      {"HTTP/2", "HTTP/2 200\r\n\r\n", "bad: not an HTTP or ICY answer"},
      {"lower-case protocol", "http/1.1 200 OK\r\n\r\n", "bad: not an HTTP or ICY answer"},
      {"four-digit status", "HTTP/1.1 2000 OK\r\n\r\n", "bad: no status code in the status line"},
      {"no status", "ICY OK\r\n\r\n", "bad: no status code in the status line"},
      {"NUL in a field", std::string("HTTP/1.0 200 OK\r\nX: a\0b\r\n\r\n", 28),
       "bad: a NUL byte in the head"},
      {"empty line first", "\r\nHTTP/1.0 200 OK\r\n\r\n", "bad: not an HTTP or ICY answer"},
  };
  for (const auto& c : cases) {
    for (auto size : reader_test::kPieceSizes)
      EXPECT_EQ(describe(parse_in_pieces(c.bytes, size)), c.expected)
          << c.what << ", pieces of " << size;
  }
}

TEST(ResponseHead, IcecastAnswerGivesItsFieldsAndWhereTheAudioStarts) {
  const std::string answer = std::string(reader_test::kIcecastHead) + "\xff\xfb\x90\x64";
  ResponseHeadParser parser;
  auto result = parser.feed(answer);
  const auto* done = std::get_if<head::Done>(&result);
  ASSERT_NE(done, nullptr) << describe(result);
  EXPECT_EQ(done->head.protocol, "HTTP/1.0");
  EXPECT_EQ(done->head.status, 200);
  EXPECT_EQ(answer.substr(done->consumed), "\xff\xfb\x90\x64");
  // Names compare without case; values keep their quotes.
  EXPECT_EQ(done->head.field("content-type"), "audio/mpeg");
  EXPECT_EQ(done->head.field("ICY-METAINT"), "16000");
  EXPECT_EQ(done->head.field("icy-name"), "Radio \"La Tarde\"");
  EXPECT_EQ(done->head.field("icy-url"), std::nullopt);

  EXPECT_TRUE(std::holds_alternative<head::Bad>(parser.feed("more")));
}

TEST(ResponseHead, FirstFieldOfANameWins) {
  const ResponseHead h{"HTTP/1.1", 200, "OK", {{"Set-Cookie", "a"}, {"set-cookie", "b"}}};
  EXPECT_EQ(h.field("SET-COOKIE"), "a");
}

}  // namespace
