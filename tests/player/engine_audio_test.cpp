// The engine against real servers: a real Icecast on loopback and the misbehaving test server,
// with the sound checked where it comes out (the test sound server's null sink).
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/engine/engine.h"
#include "tests/support/gst/element_catcher.h"
#include "tests/support/loop/pump.h"
#include "tests/support/player/event_log.h"
#include "tests/support/servers/bad_server.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/station_server.h"

namespace {

using namespace std::chrono_literals;
using player::FailureReason;
using player::PlaybackState;
using testsupport::Behaviour;

constexpr int kToneA = 440;
constexpr int kToneB = 660;

using testsupport::EventLog;

// A warning as an audio output posts it on its pipeline's bus while it plays.
void post_warning(GstElement* from, const char* text) {
  GError* error = g_error_new_literal(GST_CORE_ERROR, GST_CORE_ERROR_CLOCK, text);
  gst_element_post_message(
      from, gst_message_new_warning(GST_OBJECT(from), error, "posted by the engine test"));
  g_error_free(error);
}

class EngineAudio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stations_ = std::make_unique<testsupport::StationServer>(std::vector<testsupport::Mount>{
        {"/uno.mp3", kToneA, "Radio Uno"}, {"/dos.mp3", kToneB, "Radio Dos"}});
    bad_ = std::make_unique<testsupport::BadServer>();
  }
  static void TearDownTestSuite() {
    stations_.reset();
    bad_.reset();
  }

  bool wait_state(PlaybackState s, std::chrono::milliseconds timeout = 10s) {
    return testsupport::pump_until([&] { return engine_.state() == s; }, timeout);
  }

  static std::unique_ptr<testsupport::StationServer> stations_;
  static std::unique_ptr<testsupport::BadServer> bad_;
  EventLog log_;
  player::Engine engine_{[this](const player::PlayerEvent& e) { log_(e); }};
  testsupport::SinkRecorder sink_;
};

std::unique_ptr<testsupport::StationServer> EngineAudio::stations_;
std::unique_ptr<testsupport::BadServer> EngineAudio::bad_;

TEST_F(EngineAudio, PlaysAnAddressByItselfAndSwitchesToTheNext) {
  engine_.open(stations_->url("/uno.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kToneA, 10s));
  EXPECT_EQ(engine_.state(), PlaybackState::Playing);
  ASSERT_FALSE(log_.all<player::StateChanged>().empty());
  EXPECT_EQ(log_.all<player::StateChanged>().front().state, PlaybackState::Connecting);
  auto names = log_.all<player::StationName>();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back().name, "Radio Uno");

  engine_.open(stations_->url("/dos.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kToneB, 10s));
  EXPECT_EQ(log_.all<player::StationName>().back().name, "Radio Dos");
  EXPECT_FALSE(sink_.tone_present(kToneA, 300ms));
}

TEST_F(EngineAudio, NowPlayingTitlesArriveAsTextWhateverTheEncoding) {
  engine_.open(stations_->url("/uno.mp3"));
  ASSERT_TRUE(wait_state(PlaybackState::Playing));
  auto last_title = [&] {
    auto titles = log_.all<player::TitleChanged>();
    return titles.empty() ? std::string() : titles.back().title;
  };
  // UTF-8 as most stations send it, then Latin-1 as old ones do.
  for (bool latin1 : {false, true}) {
    std::string title = latin1 ? "Canción añeja: ¡Olé!" : "Música del niño — Año 1";
    if (latin1)
      stations_->set_title_latin1("/uno.mp3", title);
    else
      stations_->set_title("/uno.mp3", title);
    EXPECT_TRUE(testsupport::pump_until([&] { return last_title() == title; }, 15s))
        << (latin1 ? "Latin-1: " : "UTF-8: ") << last_title();
  }
}

TEST_F(EngineAudio, BadServersFailWithAReasonAndTheNextAddressPlays) {
  struct Case {
    std::string url;
    FailureReason reason;
  };
  const Case cases[] = {
      {bad_->url(Behaviour::NotFound), FailureReason::NotFound},
      {bad_->refused_url(), FailureReason::ConnectionRefused},
      {bad_->url(Behaviour::HtmlPage), FailureReason::NotAudio},
      {bad_->url(Behaviour::Garbage), FailureReason::UnreadableStream},
      {bad_->url(Behaviour::StallAfterHeaders), FailureReason::TimedOut},
      {"http:///", FailureReason::InvalidAddress},
      {"no es una dirección", FailureReason::InvalidAddress},
  };
  for (const auto& c : cases) {
    log_.clear();
    engine_.open(c.url);
    ASSERT_TRUE(wait_state(PlaybackState::Failed, 25s)) << c.url;
    ASSERT_TRUE(log_.failure()) << c.url;
    EXPECT_EQ(log_.failure()->reason, c.reason) << c.url << ": " << log_.failure()->detail;
    EXPECT_TRUE(log_.all<player::Reconnecting>().empty()) << c.url;
  }
  // Served the old way ("ICY 200 OK"), or only to players that do not look like browsers.
  for (Behaviour b : {Behaviour::IcyStatusLine, Behaviour::BrowserCheck}) {
    engine_.open(bad_->url(b));
    EXPECT_TRUE(sink_.wait_for_tone(testsupport::BadServer::tone_hz, 10s)) << path_of(b);
  }
}

// Answers a plain client may not expect but that are valid: the old "ICY 200 OK" status line, and
// interim answers (1xx) before the real one, which a client skips.
TEST_F(EngineAudio, OddButValidAnswersAreHeard) {
  for (Behaviour b : {Behaviour::IcyStatusLine, Behaviour::EarlyHints, Behaviour::Continue100}) {
    log_.clear();
    engine_.open(bad_->url(b));
    testsupport::pump_until(
        [&] {
          return sink_.tone_present(testsupport::BadServer::tone_hz) ||
                 engine_.state() == PlaybackState::Failed;
        },
        10s);
    EXPECT_TRUE(sink_.tone_present(testsupport::BadServer::tone_hz))
        << path_of(b) << ": " << (log_.failure() ? log_.failure()->detail : "no failure");
    engine_.open("");
    sink_.wait_for_silence(3s);
  }
}

// The formats stations send, each from a real Icecast mount with a tone of its own. The mounts
// are new, so Icecast has little to send at once: the first sound may take a while (how long is
// the benchmark's business).
TEST_F(EngineAudio, PlaysEachStreamFormat) {
  using testsupport::StreamFormat;
  struct Row {
    const char* path;
    int hz;
    const char* name;
    StreamFormat format;
  };
  const Row rows[] = {
      {"/mp3", 440, "Radio MP3", StreamFormat::Mp3},
      {"/vorbis", 550, "Radio Vorbis", StreamFormat::Ogg},
      {"/opus", 660, "Radio Opus", StreamFormat::Opus},
      {"/aac", 770, "Radio AAC", StreamFormat::Aac},
  };
  std::vector<testsupport::Mount> mounts;
  for (const Row& r : rows)
    mounts.push_back({r.path, r.hz, r.name, r.format});
  testsupport::StationServer station(mounts);
  for (const Row& r : rows) {
    log_.clear();
    engine_.open(station.url(r.path));
    EXPECT_TRUE(sink_.wait_for_tone(r.hz, 20s))
        << r.path << ": " << (log_.failure() ? log_.failure()->detail : "no failure");
    EXPECT_EQ(engine_.state(), PlaybackState::Playing) << r.path;
    auto names = log_.all<player::StationName>();
    EXPECT_TRUE(!names.empty() && names.back().name == r.name) << r.path;
  }
}

TEST_F(EngineAudio, EmptyAddressStopsAndSameAddressStartsOver) {
  engine_.open(stations_->url("/uno.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kToneA, 10s));
  engine_.open("");
  EXPECT_EQ(engine_.state(), PlaybackState::Idle);
  EXPECT_TRUE(sink_.wait_for_silence(3s));

  engine_.open(stations_->url("/uno.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kToneA, 10s));
  log_.clear();
  engine_.open(stations_->url("/uno.mp3"));
  EXPECT_TRUE(log_.saw_state(PlaybackState::Connecting));
  ASSERT_TRUE(wait_state(PlaybackState::Playing));
  EXPECT_TRUE(sink_.wait_for_tone(kToneA, 10s));
}

TEST_F(EngineAudio, ListenerControlsReachTheSound) {
  engine_.open(stations_->url("/uno.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kToneA, 10s));

  engine_.handle(player::SetMuted{true});
  EXPECT_TRUE(sink_.wait_for_silence(3s));
  engine_.handle(player::SetMuted{false});
  EXPECT_TRUE(sink_.wait_for_tone(kToneA, 3s));
  engine_.handle(player::SetVolume{0});
  EXPECT_TRUE(sink_.wait_for_silence(3s));
  engine_.handle(player::SetVolume{80});
  EXPECT_TRUE(sink_.wait_for_tone(kToneA, 3s));
  auto volumes = log_.all<player::VolumeChanged>();
  ASSERT_EQ(volumes.size(), 4u);
  EXPECT_EQ(volumes.back().volume, 80);
  EXPECT_FALSE(volumes.back().muted);

  engine_.handle(player::Stop{});
  EXPECT_EQ(engine_.state(), PlaybackState::Stopped);
  EXPECT_TRUE(sink_.wait_for_silence(3s));
  engine_.handle(player::Play{});
  EXPECT_TRUE(sink_.wait_for_tone(kToneA, 10s));

  engine_.handle(player::Pause{});
  EXPECT_EQ(engine_.state(), PlaybackState::Paused);
  EXPECT_TRUE(sink_.wait_for_silence(3s));
  engine_.handle(player::Play{});
  EXPECT_TRUE(sink_.wait_for_tone(kToneA, 10s));
}

// An audio output warns now and then while it plays: a resync after a timestamp jump, late
// buffers dropped on a busy machine. None of that is a reason to stop a station.
TEST_F(EngineAudio, OrdinaryOutputWarningsChangeNothing) {
  testsupport::ElementCatcher catcher(testsupport::ElementCatcher::is_audio_output);
  engine_.open(stations_->url("/uno.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kToneA, 10s));
  // The sink that playbin picked from the installed ones: with a sound server, its own.
  ASSERT_FALSE(catcher.caught().empty());

  log_.clear();
  for (GstElement* output : catcher.caught()) {
    post_warning(output, "Compensating for audio synchronisation problems");
    post_warning(output, "A lot of buffers are being dropped.");
  }
  const auto heard = sink_.recorded() + 1500ms;
  testsupport::pump_until(
      [&] { return sink_.recorded() >= heard || engine_.state() != PlaybackState::Playing; }, 10s);
  EXPECT_EQ(engine_.state(), PlaybackState::Playing);
  EXPECT_FALSE(log_.failure());
  EXPECT_TRUE(log_.all<player::StateChanged>().empty());
  EXPECT_TRUE(sink_.tone_present(kToneA, 1s));
}

TEST_F(EngineAudio, DroppedStreamComesBackByItself) {
  testsupport::StationServer station({{"/tres.mp3", kToneB, "Radio Tres"}});
  engine_.open(station.url("/tres.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kToneB, 10s));

  station.stop();
  ASSERT_TRUE(
      testsupport::pump_until([&] { return log_.all<player::Reconnecting>().size() >= 2; }, 30s));
  auto tries = log_.all<player::Reconnecting>();
  EXPECT_EQ(tries[0].attempt, 1);
  EXPECT_EQ(tries[0].delay, 250ms);  // the drop is young: the station may be back any moment
  EXPECT_EQ(tries[1].delay, 250ms);
  EXPECT_FALSE(log_.failure());

  station.start();
  EXPECT_TRUE(sink_.wait_for_tone(kToneB, 30s));
  EXPECT_EQ(engine_.state(), PlaybackState::Playing);

  // A stop ends the retrying for good.
  station.stop();
  ASSERT_TRUE(wait_state(PlaybackState::Reconnecting, 20s));
  const auto retry_due =
      std::chrono::steady_clock::now() + log_.all<player::Reconnecting>().back().delay;
  engine_.handle(player::Stop{});
  log_.clear();
  // Until the cancelled retry would have run (its timer on this main loop, plus a moment).
  testsupport::pump_until(
      [&] {
        return std::chrono::steady_clock::now() >= retry_due + 200ms || !log_.events().empty();
      },
      15s);
  EXPECT_TRUE(log_.events().empty());
  EXPECT_EQ(engine_.state(), PlaybackState::Stopped);
}

// The test server closes each connection after about five seconds of sound. The reader
// connects again while the buffer still plays: no hole in the sound, and nothing to tell.
TEST_F(EngineAudio, StreamThatDropsMidwayPlaysOnWithoutAHole) {
  engine_.open(bad_->url(Behaviour::DropMidStream));
  ASSERT_TRUE(sink_.wait_for_tone(testsupport::BadServer::tone_hz, 10s));
  ASSERT_TRUE(wait_state(PlaybackState::Playing));
  sink_.silent_windows_since_last_call();
  log_.clear();
  // Long enough for two drops.
  const auto until = std::chrono::steady_clock::now() + 12s;
  std::vector<bool> silent;
  testsupport::pump_until(
      [&] {
        for (bool s : sink_.silent_windows_since_last_call())
          silent.push_back(s);
        return std::chrono::steady_clock::now() >= until;
      },
      20s);
  EXPECT_GE(silent.size(), 100u);
  EXPECT_EQ(std::count(silent.begin(), silent.end(), true), 0);
  EXPECT_TRUE(log_.all<player::Reconnecting>().empty());
  EXPECT_FALSE(log_.failure());
  EXPECT_EQ(engine_.state(), PlaybackState::Playing);
  // Where the server's loop restarts the decoder may click for a moment: the tone is back
  // right after.
  EXPECT_TRUE(sink_.wait_for_tone(testsupport::BadServer::tone_hz, 5s));
}

}  // namespace

namespace {

// With no sound server to play to, the listener is told so instead of "playing" in silence.
TEST(EngineWithoutSound, SaysThereIsNoAudioOutput) {
  const char* real = std::getenv("PULSE_SERVER");
  std::string saved = real ? real : "";
  setenv("PULSE_SERVER", "unix:/nonexistent/sorvanti-no-sound", 1);
  testsupport::StationServer station({{"/uno.mp3", kToneA, "Radio Uno"}});
  EventLog log;
  player::Engine engine([&](const player::PlayerEvent& e) { log(e); });
  engine.open(station.url("/uno.mp3"));
  bool failed =
      testsupport::pump_until([&] { return engine.state() == PlaybackState::Failed; }, 10s);
  if (real)
    setenv("PULSE_SERVER", saved.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
  ASSERT_TRUE(failed);
  EXPECT_EQ(log.failure()->reason, FailureReason::NoAudioOutput);
}

}  // namespace
