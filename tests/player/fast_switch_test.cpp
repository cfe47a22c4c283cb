// A listener who flicks through stations faster than any of them can answer: twenty new
// addresses a second for a minute, each taken down while its connection is still being made,
// answered, redirected or reset. Tearing a stream down at any of those moments must neither
// crash nor hang the program, and the station chosen last must play.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "player/engine/engine.h"
#include "tests/support/loop/heartbeat.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/bad_server.h"
#include "tests/support/servers/sink_recorder.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::Behaviour;

// A minute; the sanitizer build, several times slower, may ask for less with
// SORVANTI_FAST_SWITCH_SECONDS.
std::chrono::seconds how_long() {
  const char* text = std::getenv("SORVANTI_FAST_SWITCH_SECONDS");
  const int seconds = text ? std::atoi(text) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 60);
}

TEST(FastSwitching, NeitherCrashesNorHangsAndTheLastStationPlays) {
  testsupport::BadServer servers;
  const std::vector<std::string> addresses{
      servers.url(Behaviour::GoodStream),     // answers at once
      servers.url(Behaviour::SlowAnswer),     // answers a second late
      servers.url(Behaviour::Redirect),       // sends the player elsewhere
      servers.url(Behaviour::Reset),          // resets the connection
      servers.url(Behaviour::IcyStatusLine),  // answers the old way
  };
  int events = 0;
  std::optional<player::Failure> failure;  // the last one
  player::Engine engine([&](const player::PlayerEvent& event) {
    ++events;
    if (auto* f = std::get_if<player::Failure>(&event)) failure = *f;
  });
  // GStreamer's first load (a registry scan in a fresh home) is no part of what is measured.
  engine.prepare();
  testsupport::SinkRecorder sink;
  testsupport::Heartbeat heartbeat;

  const auto end = Clock::now() + how_long();
  auto next = Clock::now();
  std::size_t opened = 0;
  while (Clock::now() < end) {
    engine.open(addresses[opened++ % addresses.size()]);
    next += 50ms;
    testsupport::pump_until([&] { return Clock::now() >= next; }, 1s);
  }
  // Nothing held the main loop for long: a hang shows here long before the test's own timeout.
  EXPECT_LT(heartbeat.longest_gap(), 5s) << "after " << opened << " addresses";
  RecordProperty("addresses", static_cast<int>(opened));
  EXPECT_GT(events, 0);

  failure.reset();
  engine.open(servers.url(Behaviour::GoodStream));
  EXPECT_TRUE(sink.wait_for_tone(testsupport::BadServer::tone_hz, 15s))
      << (failure ? "failed: " + failure->detail : "no failure");
  EXPECT_EQ(engine.state(), player::PlaybackState::Playing);
}

}  // namespace
