// The sound server goes away under a playing station and comes back, as when a desktop's sound
// service restarts: the strip says there is no sound output meanwhile, and the station plays
// again by itself. A process of its own, with a sound server of its own that the test stops
// and starts (PULSE_SERVER points there before anything opens a sound output).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtkmm/label.h>

#include "player/component/player_component.h"
#include "player/player_identity.h"
#include "tests/support/gtk/find_named.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/sound_server.h"
#include "tests/support/servers/station_server.h"

namespace {

using namespace std::chrono_literals;
using player::PlaybackState;
using testsupport::SoundServer;

TEST(SoundServerRestart, NoOutputIsShownAndPlayingResumesByItself) {
  SoundServer sound;
  setenv("PULSE_SERVER", sound.address().c_str(), 1);
  testsupport::StationServer station({{"/uno.mp3", 440, "Radio Uno"}});
  auto recorder = std::make_unique<testsupport::SinkRecorder>(sound.address(), SoundServer::sink);
  auto player = player::make_player_component(player::kDefaultStateRecord, player::make_engine);
  const auto& engine = dynamic_cast<player::PlayerComponent&>(*player).engine();
  auto state_line = [&] {
    return testsupport::part<Gtk::Label>(player->widget(), "state_line").get_text().raw();
  };

  player->put(player::kDispIdUrl, forms::Variant(station.url("/uno.mp3")));
  ASSERT_TRUE(recorder->wait_for_tone(440, 10s));

  recorder.reset();  // parec would end with the server anyway
  sound.stop();
  EXPECT_TRUE(
      testsupport::pump_until([&] { return state_line().starts_with("Sin salida de audio"); }, 10s))
      << state_line();
  // It keeps at it, saying the same, through more than one try (1 s, then 2 s).
  const auto until = std::chrono::steady_clock::now() + 4s;
  bool steady = true;
  testsupport::pump_until(
      [&] {
        steady = steady && state_line().starts_with("Sin salida de audio") &&
                 engine.state() != PlaybackState::Failed;
        return !steady || std::chrono::steady_clock::now() >= until;
      },
      10s);
  EXPECT_TRUE(steady) << state_line();

  sound.start();
  recorder = std::make_unique<testsupport::SinkRecorder>(sound.address(), SoundServer::sink);
  EXPECT_TRUE(recorder->wait_for_tone(440, 20s)) << state_line();
  EXPECT_EQ(engine.state(), PlaybackState::Playing);
  EXPECT_TRUE(state_line().starts_with("Reproduciendo")) << state_line();
}

}  // namespace
