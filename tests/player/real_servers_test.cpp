// The engine against real server software we did not write, each started by the test on
// loopback: nginx in front of Icecast, serving a finite file and ffmpeg's live HLS, and as a TLS
// front end with a CA of the test's own; tinyproxy as the listener's HTTP proxy. The sound is
// checked where it comes out (the test sound server's null sink), and the servers' own logs say
// what the player asked of them.
//
// Runs in a loopback of its own (port 443 is free there) and a mount namespace of its own, where
// the test's CA is added to the certificates the machine trusts without anyone else seeing it.
// The listener's proxy is set for the whole process before anything starts, as a desktop sets
// it: only addresses on "localhost" go through it, those on 127.0.0.1 do not (no_proxy).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "player/engine/engine.h"
#include "tests/support/loop/pump.h"
#include "tests/support/player/event_log.h"
#include "tests/support/servers/child_process.h"
#include "tests/support/servers/file_overlay.h"
#include "tests/support/servers/hls_stream.h"
#include "tests/support/servers/http_head.h"
#include "tests/support/servers/loopback_port.h"
#include "tests/support/servers/nginx_server.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/station_server.h"
#include "tests/support/servers/test_ca.h"
#include "tests/support/servers/tinyproxy_server.h"

namespace {

using namespace std::chrono_literals;
using player::FailureReason;
using player::PlaybackState;
using Clock = std::chrono::steady_clock;

constexpr int kStationTone = 440;  // the Icecast station, wherever it is reached from
constexpr int kFileTone = 550;     // the finite MP3 file
constexpr int kHlsTone = 880;      // ffmpeg's live HLS stream
constexpr int kFileSeconds = 5;

bool own_mounts = false;  // set in main(), before any thread
int proxy_port = 0;       // chosen in main(), before the proxy settings go to the environment

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A reverse proxy to the station as streaming sites set one up: no buffering, so the stream
// flows, and HTTP/1.1 to Icecast, so nginx answers HTTP/1.1 listeners with a chunked body.
std::string proxy_to(const testsupport::StationServer& station) {
  return "location / { proxy_pass http://127.0.0.1:" + std::to_string(station.port()) +
         "; proxy_buffering off; proxy_http_version 1.1; }";
}

// Every server of the table, started once for the whole test and stopped at its end.
struct Servers {
  testsupport::StationServer station{{{"/tono.mp3", kStationTone, "Radio Tono"}}};
  testsupport::TestCa trusted_ca{"Sorvanti prueba"};
  testsupport::TestCa stranger_ca{"Nadie"};
  // The machine's certificates and the test's CA, before the first TLS connection of the
  // process (GIO reads them once).
  testsupport::FileOverlay trust{
      testsupport::system_ca_bundle,
      read_file(testsupport::system_ca_bundle) + read_file(trusted_ca.cert())};

  testsupport::NginxServer front{proxy_to(station)};
  // The playlist's segments are relative names: behind this redirect, resolved against the
  // address asked for they would be "/x3.ts", which is not there.
  testsupport::NginxServer files{"location = /redir.m3u8 { return 302 /live/" +
                                 std::string(testsupport::HlsStream::playlist) +
                                 "; }\n"
                                 "location /live/ { add_header Cache-Control no-cache; }"};
  testsupport::HlsStream hls{files.files() + "/live", kHlsTone};

  testsupport::NginxServer tls{proxy_to(station), trusted_ca.issue({"localhost", "127.0.0.1"}),
                               443};
  testsupport::NginxServer stranger{proxy_to(station),
                                    stranger_ca.issue({"localhost", "127.0.0.1"})};
  testsupport::NginxServer wrong_name{proxy_to(station), trusted_ca.issue({"otra.prueba"})};
  testsupport::TinyproxyServer proxy{proxy_port};

  Servers() {
    // A finite file, five seconds of a tone (sox writes MP3 with lame's encoder).
    if (testsupport::run_program(
            {"sox", "-n", "-r", "44100", "-c", "2", "-C", "128", files.files() + "/corto.mp3",
             "synth", std::to_string(kFileSeconds), "sine", std::to_string(kFileTone)}) != 0)
      throw std::runtime_error("sox could not make the MP3 file");
  }
};

using testsupport::EventLog;

class RealServers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      servers_ = std::make_unique<Servers>();
    } catch (const std::exception& e) {
      setup_error_ = e.what();
    }
  }
  static void TearDownTestSuite() { servers_.reset(); }

  void SetUp() override {
    if (!own_mounts)
      GTEST_FAIL() << "no mount namespace of its own (needs root): the test's CA cannot be "
                      "trusted without touching the machine";
    if (!servers_) GTEST_FAIL() << "the servers did not start: " << setup_error_;
  }

  Servers& servers() { return *servers_; }

  // Nothing plays, and the sink has gone quiet: what the next row hears is its own.
  void stop_and_wait_for_silence() {
    engine_.open("");
    ASSERT_TRUE(sink_.wait_for_silence(5s));
    log_.clear();
  }

  // Pumps the main loop for `span` and returns the 100 ms windows of the sink in it, true for
  // a silent one.
  std::vector<bool> listen_for(std::chrono::milliseconds span) {
    sink_.silent_windows_since_last_call();
    std::vector<bool> windows;
    const auto until = Clock::now() + span;
    testsupport::pump_until(
        [&] {
          for (bool silent : sink_.silent_windows_since_last_call())
            windows.push_back(silent);
          return Clock::now() >= until;
        },
        span + 5s);
    return windows;
  }

  static std::unique_ptr<Servers> servers_;
  static std::string setup_error_;
  EventLog log_;
  player::Engine engine_{[this](const player::PlayerEvent& e) { log_(e); }};
  testsupport::SinkRecorder sink_;
};

std::unique_ptr<Servers> RealServers::servers_;
std::string RealServers::setup_error_;

// Whether one of `lines` starts with `start`.
bool has(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.starts_with(start); });
}

// A live station reached through each kind of server: heard, and the server saw what a
// conformant client sends it.
TEST_F(RealServers, LiveStationPlaysThroughEachServer) {
  Servers& s = servers();
  const std::string station_port = std::to_string(s.station.port());
  struct Row {
    const char* what;
    std::string url;
    std::function<void()> also;  // what else must hold once it has played
  };
  const Row rows[] = {
      {"nginx in front of Icecast, chunked", s.front.url("/tono.mp3"),
       [&] {
         // The player's own request was an HTTP/1.1 one (nginx logs it once it is over)...
         EXPECT_TRUE(testsupport::pump_until(
             [&] { return has(s.front.requests(), "GET /tono.mp3 HTTP/1.1 200"); }, 5s))
             << testing::PrintToString(s.front.requests());
         // ... and nginx answers such a request with a chunked body.
         const auto head =
             lower(testsupport::fetch_response_head(s.front.port(), "/tono.mp3?solo-cabecera"));
         EXPECT_TRUE(head.starts_with("http/1.1 200")) << head;
         EXPECT_NE(head.find("\r\ntransfer-encoding: chunked"), std::string::npos) << head;
       }},
      {"https, the test's CA trusted", s.tls.url("/tono.mp3"), [] {}},
      // Plain http goes to the proxy as an absolute-form request: this proxy tunnels only to
      // port 443, as most do.
      {"plain http through an HTTP proxy", "http://localhost:" + station_port + "/tono.mp3",
       [&] {
         const auto asked = s.proxy.requests();
         EXPECT_TRUE(has(asked, "GET http://localhost:" + station_port + "/tono.mp3 HTTP/1."))
             << testing::PrintToString(asked);
         EXPECT_FALSE(has(asked, "CONNECT localhost:" + station_port + " "));
       }},
      {"https through an HTTP proxy's tunnel", "https://localhost/tono.mp3",
       [&] {
         EXPECT_TRUE(has(s.proxy.requests(), "CONNECT localhost:443 HTTP/1."))
             << testing::PrintToString(s.proxy.requests());
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    engine_.open(row.url);
    EXPECT_TRUE(sink_.wait_for_tone(kStationTone, 15s)) << row.url;
    stop_and_wait_for_silence();
    row.also();
  }
}

// A certificate the player must not accept: never a sound, and a reason that says so.
TEST_F(RealServers, RejectedCertificatesFailWithTheirOwnReason) {
  Servers& s = servers();
  const struct {
    const char* what;
    std::string url;
  } rows[] = {
      {"unknown CA", s.stranger.url("/tono.mp3")},
      {"wrong host name", s.wrong_name.url("/tono.mp3")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log_.clear();
    sink_.silent_windows_since_last_call();
    engine_.open(row.url);
    ASSERT_TRUE(
        testsupport::pump_until([&] { return engine_.state() == PlaybackState::Failed; }, 25s));
    const auto failures = log_.all<player::Failure>();
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures.back().reason, FailureReason::CertificateRejected) << failures.back().detail;
    EXPECT_TRUE(log_.all<player::Reconnecting>().empty());
    const auto windows = sink_.silent_windows_since_last_call();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), false), 0) << "a sound was heard";
  }
}

// A file with a Content-Length is complete once it has come: heard once, one request, the end.
TEST_F(RealServers, FiniteFilePlaysOnceAndEnds) {
  Servers& s = servers();
  engine_.open(s.files.url("/corto.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kFileTone, 10s));
  EXPECT_TRUE(testsupport::pump_until([&] { return engine_.state() == PlaybackState::Stopped; },
                                      kFileSeconds * 1s + 10s))
      << "state " << static_cast<int>(engine_.state());
  EXPECT_TRUE(sink_.wait_for_silence(5s));
  // Past the end, nothing more is asked, played or told; this should time out.
  const bool more = testsupport::pump_until(
      [&] {
        return s.files.requests_for("/corto.mp3") > 1 ||
               engine_.state() != PlaybackState::Stopped || !sink_.silent(100ms);
      },
      4s);
  EXPECT_FALSE(more) << "state " << static_cast<int>(engine_.state());
  EXPECT_EQ(s.files.requests_for("/corto.mp3"), 1) << testing::PrintToString(s.files.requests());
  EXPECT_TRUE(log_.all<player::Reconnecting>().empty());
  EXPECT_TRUE(log_.all<player::Failure>().empty());
}

// A live HLS stream plays on, each segment fetched once, also when its playlist is reached
// through a redirect to another folder.
TEST_F(RealServers, LiveHlsPlaysOnFetchingEachSegmentOnce) {
  Servers& s = servers();
  for (const char* path : {"/live/x.m3u8", "/redir.m3u8"}) {
    SCOPED_TRACE(path);
    const auto before = s.files.requests().size();
    const auto start = Clock::now();
    engine_.open(s.files.url(path));
    EXPECT_TRUE(sink_.wait_for_tone(kHlsTone, 20s));
    const auto windows = listen_for(10s);
    EXPECT_EQ(std::count(windows.begin(), windows.end(), true), 0) << "silent 100 ms windows";
    EXPECT_TRUE(sink_.tone_present(kHlsTone));

    const auto all = s.files.requests();
    const std::vector<std::string> asked(all.begin() + static_cast<long>(before), all.end());
    std::map<std::string, int> segments;
    int playlists = 0;
    std::vector<std::string> unanswered;  // neither 200 nor the redirect's 302
    for (const auto& line : asked) {
      std::istringstream fields(line);
      std::string method, target, protocol, status;
      fields >> method >> target >> protocol >> status;
      if (target.ends_with(testsupport::HlsStream::segment_suffix)) ++segments[target];
      if (target.ends_with(".m3u8")) ++playlists;
      if (status != "200" && status != "302") unanswered.push_back(line);
    }
    EXPECT_TRUE(unanswered.empty())
        << unanswered.size() << " requests not answered, the first " << unanswered.front();
    EXPECT_GE(segments.size(), 4u) << testing::PrintToString(asked);
    for (const auto& [segment, times] : segments)
      EXPECT_EQ(times, 1) << segment << " fetched " << times << " times";
    // A live playlist is asked again about once per segment length, not in a loop.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
    EXPECT_LE(playlists, seconds.count() + 4) << "playlist requests in " << seconds.count() << " s";
    stop_and_wait_for_silence();
  }
}

}  // namespace

namespace player {
// For failure messages: the reason's number, rather than its bytes.
void PrintTo(FailureReason reason, std::ostream* os) {
  *os << "FailureReason(" << static_cast<int>(reason) << ")";
}
}  // namespace player

int main(int argc, char** argv) {
  // Before any thread starts: the kernel gives a mount namespace only to a process of one thread.
  own_mounts = testsupport::enter_own_mount_namespace();
  // The listener's proxy, from the environment as GIO's proxy resolver reads it.
  proxy_port = testsupport::free_loopback_port();
  const std::string proxy = "http://127.0.0.1:" + std::to_string(proxy_port);
  setenv("http_proxy", proxy.c_str(), 1);
  setenv("https_proxy", proxy.c_str(), 1);
  setenv("no_proxy", "127.0.0.1", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
