// The sound output goes away and comes back under the player, as on a desktop: a headset is
// unplugged while speakers remain, the only output goes and another appears, the sound server
// restarts, or there is no output at all when the player starts. Each row ends with the station
// heard at the output that is the default by then. A process of its own, with a sound server of
// its own that the rows change with pactl (PULSE_SERVER points there before anything opens a
// sound output).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtkmm/label.h>

#include "player/component/player_component.h"
#include "player/player_identity.h"
#include "player/strip/strip.h"
#include "tests/support/gtk/find_named.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/sound_server.h"
#include "tests/support/servers/station_server.h"

namespace {

using namespace std::chrono_literals;
using player::PlaybackState;
using testsupport::pump_until;
using testsupport::SinkRecorder;
using testsupport::SoundServer;

constexpr int kTone = 440;

// One player on one sound server, and what a listener sees and does.
class Scene {
 public:
  explicit Scene(SoundServer::Options options) : sound_(options) {}

  SoundServer& sound() { return sound_; }
  const player::EngineInterface& engine() {
    return dynamic_cast<player::PlayerComponent&>(*player_).engine();
  }

  // A click on the station's logo: its address put again.
  void click_logo() { player_->put(player::kDispIdUrl, forms::Variant(station_.url("/uno.mp3"))); }
  // The strip's controls, and the desktop's media controls alike.
  void press(const player::PlayerCommand& command) {
    dynamic_cast<player::Strip&>(player_->widget()).signal_command().emit(command);
  }

  std::string state_line() {
    return testsupport::part<Gtk::Label>(player_->widget(), "state_line").get_text().raw();
  }
  std::string tooltip() {
    return testsupport::part<Gtk::Widget>(player_->widget(), "display").get_tooltip_text().raw();
  }
  bool says_no_output() { return state_line().starts_with("Sin salida de audio"); }
  bool wait_for_no_output() {
    return pump_until([&] { return says_no_output(); }, 10s);
  }
  // A go that never had an output ends at once, saying why: no reason to wait for one.
  bool fails_without_output() {
    return pump_until([&] { return engine().state() == PlaybackState::Failed; }, 3s) &&
           says_no_output();
  }

  // Whether the station is heard at `sink` within `timeout`.
  bool heard_at(const std::string& sink, std::chrono::seconds timeout) {
    SinkRecorder recorder(sound_.address(), sink);
    return recorder.wait_for_tone(kTone, timeout);
  }

 private:
  SoundServer sound_;
  // Before anything opens a sound output.
  int pointed_ = setenv("PULSE_SERVER", sound_.address().c_str(), 1);
  testsupport::StationServer station_{{{"/uno.mp3", kTone, "Radio Uno"}}};
  std::unique_ptr<forms::HostedComponent> player_ =
      player::make_player_component(player::kDefaultStateRecord, player::make_engine);
};

struct Row {
  const char* name;  // the test's own name
  bool sink_at_start;
  // What happens to the sound output, and what the listener does about it; returns the output
  // that is the default afterwards.
  std::function<std::string(Scene&)> happen;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

constexpr const char* kFirst = SoundServer::sink;

void play_and_hear(Scene& scene) {
  scene.click_logo();
  ASSERT_TRUE(scene.heard_at(kFirst, 10s)) << scene.state_line();
}

const Row kRows[] = {
    // The output in use goes while another remains: the sound moves on.
    {"MovesOn", true,
     [](Scene& scene) {
       scene.sound().add_sink("speakers");
       play_and_hear(scene);
       scene.sound().unload_sink(kFirst);
       return std::string("speakers");
     }},
    // The only output goes, then another comes: the reason is shown meanwhile, and the station
    // comes back by itself.
    {"OnlyOutputReplaced", true,
     [](Scene& scene) {
       play_and_hear(scene);
       scene.sound().unload_sink(kFirst);
       EXPECT_TRUE(scene.wait_for_no_output()) << scene.state_line();
       EXPECT_NE(scene.engine().state(), PlaybackState::Failed);
       scene.sound().add_sink("headset");
       scene.sound().make_default("headset");
       return std::string("headset");
     }},
    // The only output goes and the listener stops; Play while there is still none says why at
    // once, Play once another came plays.
    {"StopThenPlay", true,
     [](Scene& scene) {
       play_and_hear(scene);
       scene.sound().unload_sink(kFirst);
       EXPECT_TRUE(scene.wait_for_no_output()) << scene.state_line();
       scene.press(player::Stop{});
       scene.press(player::Play{});
       EXPECT_TRUE(scene.fails_without_output()) << scene.state_line();
       scene.sound().add_sink("headset");
       scene.sound().make_default("headset");
       scene.press(player::Play{});
       return std::string("headset");
     }},
    // The sound server is killed and started again on the same socket.
    {"ServerRestarts", true,
     [](Scene& scene) {
       play_and_hear(scene);
       scene.sound().stop();
       EXPECT_TRUE(scene.wait_for_no_output()) << scene.state_line();
       scene.sound().start();
       return std::string(kFirst);
     }},
    // No output at all at the start: the first click says why, a later one plays.
    {"NoneAtStart", false,
     [](Scene& scene) {
       scene.click_logo();
       EXPECT_TRUE(scene.fails_without_output()) << scene.state_line();
       // The tooltip tells the curious what the sound server said.
       EXPECT_GT(scene.tooltip().size(), scene.state_line().size() + 1) << scene.tooltip();
       scene.sound().add_sink("headset");
       scene.sound().make_default("headset");
       scene.click_logo();
       return std::string("headset");
     }},
};

class SoundOutput : public testing::TestWithParam<Row> {};

TEST_P(SoundOutput, EndsWithTheStationHeardAtTheDefaultOutput) {
  const Row& row = GetParam();
  Scene scene(SoundServer::Options{.with_sink = row.sink_at_start});
  const std::string last = row.happen(scene);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(scene.heard_at(last, 20s)) << scene.state_line();
  EXPECT_EQ(scene.engine().state(), PlaybackState::Playing);
  EXPECT_TRUE(scene.state_line().starts_with("Reproduciendo")) << scene.state_line();
}

INSTANTIATE_TEST_SUITE_P(Rows, SoundOutput, testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
