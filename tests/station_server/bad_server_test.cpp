/*
 * Checks that the test stream server answers each misbehaviour path as its name says, using the
 * raw HTTP probe to see status lines, headers, body sizes and who closed the connection. The first
 * test covers streams, pages, stalls and redirects, one request per case. The second covers
 * answers that end at once, and checks that every request is counted per path. The last test plays
 * the ICY path through an independent GStreamer pipeline and waits for the server's tone in the
 * test sink.
 */
#include "tests/support/servers/bad_server.h"

#include <gtest/gtest.h>

#include "tests/station_server/gst_listener.h"
#include "tests/station_server/http_probe.h"
#include "tests/support/servers/sink_recorder.h"

namespace {

using namespace std::chrono_literals;
using testsupport::BadServer;
using testsupport::Behaviour;

// The two user agents matter only where the path checks them: BrowserCheck sends an HTML page to
// the browser agent and an ICY MP3 stream to the media player agent.
constexpr const char* media_player = "NSPlayer/12.0";
constexpr const char* browser = "Mozilla/5.0 (X11; Linux x86_64)";

// MPEG audio frame sync: the first byte is all ones and so are the top three bits of the second. A
// body that begins mid-frame or with text fails this check.
bool starts_like_mp3(const std::string& body) {
  return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF &&
         (static_cast<unsigned char>(body[1]) & 0xE0) == 0xE0;
}

TEST(BadServer, EachPathBehavesAsItsNameSays) {
  BadServer server;
  struct Case {
    Behaviour behaviour;
    const char* user_agent;
    const char* status;
    const char* content_type;
    size_t min_body;
    bool mp3;
  };
  // A min_body of 16000 asks for at least that much stream before the 1500 ms timeout. A min_body
  // of 0 fits answers with no body, such as the redirects and the stall.
  const Case cases[] = {
      {Behaviour::NotFound, media_player, "HTTP/1.0 404 Not Found", "text/html", 1, false},
      {Behaviour::HtmlPage, media_player, "HTTP/1.0 200 OK", "text/html; charset=utf-8", 1, false},
      {Behaviour::Garbage, media_player, "HTTP/1.0 200 OK", "audio/mpeg", 16000, false},
      {Behaviour::StallAfterHeaders, media_player, "HTTP/1.0 200 OK", "audio/mpeg", 0, false},
      {Behaviour::IcyStatusLine, media_player, "ICY 200 OK", "audio/mpeg", 16000, true},
      {Behaviour::BrowserCheck, browser, "HTTP/1.0 200 OK", "text/html; charset=utf-8", 1, false},
      {Behaviour::BrowserCheck, media_player, "ICY 200 OK", "audio/mpeg", 16000, true},
      {Behaviour::DropMidStream, media_player, "HTTP/1.0 200 OK", "audio/mpeg", 16000, true},
      {Behaviour::GoodStream, media_player, "HTTP/1.0 200 OK", "audio/mpeg", 16000, true},
      {Behaviour::MetadataCutShort, media_player, "HTTP/1.0 200 OK", "audio/mpeg", 16000, true},
      {Behaviour::RedirectLoop, media_player, "HTTP/1.0 302 Found", "text/plain", 0, false},
      {Behaviour::RedirectToFile, media_player, "HTTP/1.0 302 Found", "text/plain", 0, false},
      {Behaviour::RedirectToFtp, media_player, "HTTP/1.0 302 Found", "text/plain", 0, false},
      {Behaviour::HugeContentLength, media_player, "HTTP/1.0 200 OK", "audio/mpeg", 16000, true},
      {Behaviour::Mp3ThenGarbage, media_player, "HTTP/1.0 200 OK", "audio/mpeg", 16000, true},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(testsupport::path_of(c.behaviour)) + " as " + c.user_agent;
    auto r = testsupport::probe(
        {.url = server.url(c.behaviour), .user_agent = c.user_agent, .timeout = 1500ms});
    EXPECT_EQ(r.status_line, c.status) << what;
    EXPECT_EQ(r.headers["content-type"], c.content_type) << what;
    EXPECT_GE(r.body.size(), c.min_body) << what;
    if (c.mp3) {
      EXPECT_TRUE(starts_like_mp3(r.body)) << what;
    }
  }

  // Where the redirects lead.
  EXPECT_EQ(testsupport::probe({.url = server.url(Behaviour::RedirectLoop)}).headers["location"],
            "/redirect-loop");
  EXPECT_TRUE(testsupport::probe({.url = server.url(Behaviour::RedirectToFile)})
                  .headers["location"]
                  .starts_with("file:///tmp/"));
  EXPECT_TRUE(testsupport::probe({.url = server.url(Behaviour::RedirectToFtp)})
                  .headers["location"]
                  .starts_with("ftp://127.0.0.1:"));

  auto stalled =
      testsupport::probe({.url = server.url(Behaviour::StallAfterHeaders), .timeout = 1500ms});
  EXPECT_TRUE(stalled.body.empty());
  // The stall sends headers and then holds the socket open, so the probe ends on its deadline, not
  // on a close.
  EXPECT_FALSE(stalled.closed_by_server);

  // The drop comes after about three seconds of stream: the burst plus three seconds paced.
  auto dropped = testsupport::probe(
      {.url = server.url(Behaviour::DropMidStream), .max_body = 1'000'000, .timeout = 15s});
  EXPECT_TRUE(dropped.closed_by_server);
  // The bounds are 32000 + 2 × 16000 = 64000 and 32000 + 5 × 16000 = 112000 bytes, which leaves
  // slack around the three seconds expected.
  EXPECT_GE(dropped.body.size(), 32000u + 2 * 16000u);
  EXPECT_LE(dropped.body.size(), 32000u + 5 * 16000u);

  // Nothing listens at this address, so the connect itself fails.
  EXPECT_FALSE(testsupport::probe({.url = server.refused_url()}).connected);
}

// Each path is asked twice. closed_by_server must hold both times, so no answer leaves the probe
// waiting for its deadline, and the count must go from 0 to exactly 2.
TEST(BadServer, AnswersThatEndAtOnceEndAndEveryRequestIsCounted) {
  BadServer server;
  struct Case {
    Behaviour behaviour;
    const char* status;
    const char* content_length;  // "" for none
    size_t body;
  };
  const Case cases[] = {
      {Behaviour::EmptyOk, "HTTP/1.1 200 OK", "0", 0},
      {Behaviour::ShortOk, "HTTP/1.0 200 OK", "", 2000},
      {Behaviour::ShortWithLength, "HTTP/1.1 200 OK", "2000", 2000},
      {Behaviour::LongThenClose, "HTTP/1.0 200 OK", "", 40000},
      {Behaviour::LongWithLength, "HTTP/1.1 200 OK", "40000", 40000},
      {Behaviour::CloseAfterHead, "HTTP/1.0 200 OK", "", 0},
      {Behaviour::NoContent, "HTTP/1.1 204 No Content", "", 0},
      {Behaviour::ServerError, "HTTP/1.1 500 Internal Server Error", "51", 51},
  };
  for (const Case& c : cases) {
    const char* what = testsupport::path_of(c.behaviour);
    EXPECT_EQ(server.request_count(c.behaviour), 0) << what;
    for (int i = 0; i < 2; ++i) {
      auto r = testsupport::probe({.url = server.url(c.behaviour), .max_body = 100000});
      EXPECT_EQ(r.status_line, c.status) << what;
      EXPECT_EQ(r.headers["content-length"], c.content_length) << what;
      EXPECT_EQ(r.body.size(), c.body) << what;
      EXPECT_TRUE(r.closed_by_server) << what;
      // Only audio bodies must start with a frame; error and empty answers are not MP3.
      if (c.body > 0 && r.headers["content-type"] == "audio/mpeg") {
        EXPECT_TRUE(starts_like_mp3(r.body)) << what;
      }
    }
    EXPECT_EQ(server.request_count(c.behaviour), 2) << what;
  }

  // An interim answer, then the real one with the stream.
  for (Behaviour b : {Behaviour::EarlyHints, Behaviour::Continue100}) {
    // The probe reads only the first head, the interim one. The final head, with its audio,
    // therefore arrives as the start of the body.
    auto r = testsupport::probe({.url = server.url(b), .timeout = 1500ms});
    EXPECT_TRUE(
        r.status_line.starts_with(b == Behaviour::EarlyHints ? "HTTP/1.1 103 " : "HTTP/1.1 100 "))
        << r.status_line;
    EXPECT_TRUE(r.body.starts_with("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n"))
        << r.body.substr(0, 40);
  }
  // The Link header comes from the 103 interim answer, since that is the head the probe parses.
  EXPECT_EQ(testsupport::probe({.url = server.url(Behaviour::EarlyHints)}).headers["link"],
            "</estilo.css>; rel=preload; as=style");
}

// gst_listener decodes the stream without the application's player, so hearing the tone shows that
// the server's bytes are playable MP3.
TEST(BadServer, ItsIcyStreamIsRealMp3OfItsTone) {
  BadServer server;
  testsupport::SinkRecorder recorder;
  auto listener = testsupport::listen_with_gst(server.url(Behaviour::IcyStatusLine));
  EXPECT_TRUE(recorder.wait_for_tone(BadServer::tone_hz, 10s));
}

}  // namespace
