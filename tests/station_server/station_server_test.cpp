/*
 * Exercises the test station server from outside, as its listeners would see it. A bare HTTP probe
 * checks each mount's status line, content type, station name and first bytes, and an in-band
 * title reader checks that titles arrive byte for byte. A GStreamer listener checks that each
 * mount's own tone reaches the recorded test sink, and a standalone server checks stop and
 * restart. The fixture starts one server with five mounts for the whole suite, and the tests share
 * it, so a title set in one test stays set for the tests that follow.
 */
#include "tests/support/servers/station_server.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/station_server/gst_listener.h"
#include "tests/station_server/http_probe.h"
#include "tests/support/servers/sink_recorder.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Mount;
using testsupport::StationServer;
using testsupport::StreamFormat;

class StationServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Built once for every TEST_F below, with a distinct tone per mount so the sink test can tell
    // the mounts apart by frequency.
    server = std::make_unique<StationServer>(std::vector<Mount>{
        {"/uno.mp3", 660, "Radio Uno"},
        {"/dos/", 880, "Radio Dos — Señal ñ"},  // a mount ending in "/" and a UTF-8 name
        {"/tres.ogg", 550, "Radio Tres", StreamFormat::Ogg},
        {"/cuatro.opus", 440, "Radio Cuatro", StreamFormat::Opus},
        {"/cinco.aac", 770, "Radio Cinco", StreamFormat::Aac},
    });
  }
  static void TearDownTestSuite() { server.reset(); }
  static std::unique_ptr<StationServer> server;
};
std::unique_ptr<StationServer> StationServerTest::server;

TEST_F(StationServerTest, EveryMountAnswersWithItsFormatAndStationName) {
  struct Case {
    const char* path;
    const char* content_type;
    const char* name;
  };
  for (const Case& c : {Case{"/uno.mp3", "audio/mpeg", "Radio Uno"},
                        Case{"/dos/", "audio/mpeg", "Radio Dos — Señal ñ"},
                        Case{"/tres.ogg", "application/ogg", "Radio Tres"},
                        Case{"/cuatro.opus", "application/ogg", "Radio Cuatro"},
                        Case{"/cinco.aac", "audio/aac", "Radio Cinco"}}) {
    auto r = testsupport::probe({.url = server->url(c.path)});
    EXPECT_EQ(r.status_line, "HTTP/1.0 200 OK") << c.path;
    EXPECT_EQ(r.headers["content-type"], c.content_type) << c.path;
    EXPECT_EQ(r.headers["icy-name"], c.name) << c.path;
    EXPECT_GE(r.body.size(), 4000u) << c.path;
  }
  // The mount is registered as "/dos/", so the same path without its trailing slash is expected to
  // be refused.
  EXPECT_EQ(testsupport::probe({.url = server->url("/dos")}).status_line,
            "HTTP/1.0 404 File Not Found");
}

TEST_F(StationServerTest, TitlesReachListenersByteForByteInTheEncodingSent) {
  const std::string utf8 = "Canción ñandú — 100 %";
  server->set_title("/uno.mp3", utf8);
  auto titles = testsupport::read_stream_titles(server->url("/uno.mp3"), utf8, 15s);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), utf8);

  server->set_title_latin1("/dos/", "Canción");
  // set_title_latin1 sends the title in single-byte form, so the expected value is spelled with a
  // byte escape instead of the UTF-8 literal used for the first mount.
  titles = testsupport::read_stream_titles(server->url("/dos/"), "Canci\xF3n", 15s);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), "Canci\xF3n");

  EXPECT_THROW(server->set_title("/no-such-mount", "x"), std::runtime_error);
}

TEST_F(StationServerTest, EachMountPlaysItsOwnToneAtTheTestSink) {
  testsupport::SinkRecorder recorder;
  for (const auto& [path, hz, other_hz] :
       {std::tuple{"/uno.mp3", 660, 880}, std::tuple{"/dos/", 880, 660}}) {
    auto listener = testsupport::listen_with_gst(server->url(path));
    EXPECT_TRUE(recorder.wait_for_tone(hz, 10s)) << path;
    // The wait for silence at the end of each pass keeps the previous mount's tone from being
    // heard here.
    EXPECT_FALSE(recorder.tone_present(other_hz)) << path;
    listener->stop();
    EXPECT_TRUE(recorder.wait_for_silence(5s)) << path;
  }
}

TEST(StationServerRestart, StopDropsTheServerAndStartBringsItBackOnTheSamePort) {
  StationServer server({{"/m.mp3", 440, "Radio"}});
  const int port = server.port();
  server.stop();
  EXPECT_FALSE(server.running());
  // Nothing listens on the port after stop, so the probe fails to connect instead of reading a
  // status line.
  EXPECT_FALSE(testsupport::probe({.url = server.url("/m.mp3")}).connected);
  server.start();
  EXPECT_EQ(server.port(), port);
  EXPECT_EQ(testsupport::probe({.url = server.url("/m.mp3")}).status_line, "HTTP/1.0 200 OK");
}

}  // namespace
