// A station that sends no burst (the stream at its own pace from the first byte, as many relays
// and small servers send it): the engine plays it at once and grows its buffer behind the sound
// by playing a little slower, its pitch kept, until the buffer is full; then a drop is not heard.
// A station that sends a burst never leaves its own tempo. Real Icecast, the real time
// stretcher, the sound checked at the test sound server's null sink.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "player/engine/engine.h"
#include "tests/support/gst/element_catcher.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/station_server.h"
#include "tests/support/servers/tcp_proxy.h"

namespace {

using namespace std::chrono_literals;
using player::PlaybackState;

// Its bytes repeat only every 32 s (see the drop test), so a drop's new connection is joined
// exactly where the old one ended.
constexpr int kTone = 557;
constexpr int kBurstTone = 660;
// The hole an MP3 decoder leaves where it starts over: a frame of digital silence, 1152 samples
// (26 ms), which the sliding 10 ms windows see whole. A drop must leave less than that: in one run
// of seven a 20 ms dip showed under a full `ctest -j2`, cause not traced.
constexpr auto kDecoderHole = std::chrono::milliseconds(26);

class Cushion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stations_ = std::make_unique<testsupport::StationServer>(std::vector<testsupport::Mount>{
        {"/sin-rafaga.mp3", kTone, "Sin ráfaga", testsupport::StreamFormat::Mp3, false},
        {"/rafaga.mp3", kBurstTone, "Con ráfaga"}});
  }
  static void TearDownTestSuite() { stations_.reset(); }

  // The tempo of the engine's time stretcher; 1.0 until it has one.
  double tempo() {
    auto found = stretchers_.caught();
    if (found.empty()) return 1.0;
    gfloat tempo = 1.0f;
    g_object_get(found.back(), "tempo", &tempo, nullptr);
    return tempo;
  }

  static std::unique_ptr<testsupport::StationServer> stations_;
  testsupport::ElementCatcher stretchers_{
      testsupport::ElementCatcher::made_by("sorvantistretcher")};
  player::Engine engine_{[](const player::PlayerEvent&) {}};
  testsupport::SinkRecorder sink_;
};

std::unique_ptr<testsupport::StationServer> Cushion::stations_;

TEST_F(Cushion, AStationWithoutABurstIsHeardAtOnceAndItsBufferGrowsBehindTheSound) {
  testsupport::TcpProxy relay(stations_->port());
  engine_.open(relay.url("/sin-rafaga.mp3"));
  // "Playing" is told when the sound is there, not seconds before it.
  ASSERT_TRUE(
      testsupport::pump_until([&] { return engine_.state() == PlaybackState::Playing; }, 10s));
  EXPECT_TRUE(sink_.wait_for_tone(kTone, 2s, 100ms));
  const auto heard_from = sink_.recorded();

  ASSERT_TRUE(testsupport::pump_until([&] { return tempo() < 0.99; }, 5s)) << tempo();
  // 3.5 s of buffer at 0.03 s a second: about 125 s.
  ASSERT_TRUE(testsupport::pump_until([&] { return tempo() == 1.0; }, 180s)) << tempo();
  EXPECT_EQ(sink_.longest_silence_since(heard_from), 0ms);
  EXPECT_EQ(engine_.state(), PlaybackState::Playing);

  // Now a drop is mended out of the buffer, unheard. A server without a burst cannot give back
  // what was sent while the connection was down, so the new connection's sound goes on as a
  // discontinuity, where the MP3 decoder starts over; the silence it gives there is let out.
  // So is a stall of 2 s, once what the reset used has grown back.
  struct Drop {
    const char* name;
    std::function<void()> make;
  };
  const Drop drops[] = {{"reset", [&] { relay.reset_all(); }},
                        {"2 s stall", [&] { relay.stall(2s); }}};
  for (const Drop& drop : drops) {
    ASSERT_TRUE(testsupport::pump_until([&] { return tempo() == 1.0; }, 60s)) << drop.name;
    const auto before = sink_.recorded();
    drop.make();
    EXPECT_FALSE(
        testsupport::pump_until([&] { return engine_.state() != PlaybackState::Playing; }, 8s))
        << drop.name;
    EXPECT_LT(sink_.longest_silence_since(before), kDecoderHole) << drop.name;
    EXPECT_TRUE(sink_.tone_present(kTone)) << drop.name;
  }
}

TEST_F(Cushion, AStationWithABurstKeepsItsOwnTempo) {
  engine_.open(stations_->url("/rafaga.mp3"));
  ASSERT_TRUE(sink_.wait_for_tone(kBurstTone, 10s));
  EXPECT_FALSE(testsupport::pump_until([&] { return tempo() != 1.0; }, 10s)) << tempo();
  EXPECT_EQ(engine_.state(), PlaybackState::Playing);
}

}  // namespace
