// The hosted player as the main window's handlers reach it: created from its stored bytes,
// driven only through Dispatch, playing real streams from a real Icecast.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/runtime_error.h"
#include "player/component/player_component.h"
#include "player/component/state_record.h"
#include "player/player_identity.h"
#include "player/strip/strip.h"
#include "tests/support/bus/playerctl.h"
#include "tests/support/gtk/find_named.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/bad_server.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/station_server.h"

namespace {

using namespace std::chrono_literals;
using forms::CallKind;
using forms::Variant;
using player::PlaybackState;

std::unique_ptr<forms::HostedComponent> make_player() {
  return player::make_player_component(player::kDefaultStateRecord, player::make_engine);
}

const player::EngineInterface& engine_of(forms::HostedComponent& c) {
  return dynamic_cast<player::PlayerComponent&>(c).engine();
}

// What the listener's own controls on the strip ask for.
void press(forms::HostedComponent& c, const player::PlayerCommand& command) {
  dynamic_cast<player::Strip&>(c.widget()).signal_command().emit(command);
}

TEST(PlayerComponent, StartsInTheStoredState) {
  auto player = make_player();
  EXPECT_EQ(player->get(player::kDispIdUrl), Variant(""));
  const auto& engine = engine_of(*player);
  EXPECT_EQ(engine.state(), PlaybackState::Idle);
  EXPECT_EQ(engine.volume(), 50);
  EXPECT_FALSE(engine.muted());
  EXPECT_STREQ(player::kPlayerProgId, "WMPLibCtl.WindowsMediaPlayer");
}

TEST(PlayerComponent, AppliesOtherStoredSettings) {
  player::PlayerSettings settings;
  settings.auto_start = false;
  settings.volume = 30;
  settings.mute = true;
  auto record = player::encode_state_record(settings);
  auto player = player::make_player_component(record, player::make_engine);
  const auto& engine = engine_of(*player);
  EXPECT_EQ(engine.volume(), 30);
  EXPECT_TRUE(engine.muted());
  // Not starting by itself: the address waits for the listener's Play.
  player->put(player::kDispIdUrl, Variant("http://127.0.0.1:9/radio"));
  EXPECT_EQ(engine.state(), PlaybackState::Stopped);
  EXPECT_EQ(engine.uri(), "http://127.0.0.1:9/radio");
}

TEST(PlayerComponent, AnswersOnlyToUrl) {
  auto player = make_player();
  for (forms::DispId id : {0, 2, 104, -1}) {
    try {
      player->get(id);
      FAIL() << id;
    } catch (const forms::RuntimeError& e) {
      EXPECT_EQ(e.number(), 438) << id;
    }
    EXPECT_THROW(player->put(id, Variant("x")), forms::RuntimeError) << id;
  }
  try {
    player->call(player::kDispIdUrl, {});
    FAIL();
  } catch (const forms::RuntimeError& e) {
    EXPECT_EQ(e.number(), 438);
  }
}

TEST(PlayerComponent, RefusesAMalformedRecord) {
  std::vector<std::uint8_t> record(player::kDefaultStateRecord.begin(),
                                   player::kDefaultStateRecord.end());
  record.pop_back();
  EXPECT_THROW(player::make_player_component(record, player::make_engine), forms::RuntimeError);
}

// Every put is taken, whatever the address; the player keeps its own copy.
TEST(PlayerComponent, UrlPutsNeverFailAndReadBack) {
  testsupport::BadServer bad;
  auto player = make_player();
  std::string address = bad.refused_url();
  player->put(player::kDispIdUrl, Variant::by_ref(address));
  address = "changed afterwards";
  EXPECT_EQ(player->get(player::kDispIdUrl), Variant(bad.refused_url()));
  EXPECT_TRUE(testsupport::pump_until(
      [&] { return engine_of(*player).state() == PlaybackState::Failed; }, 5s));

  for (const std::string& url :
       {bad.refused_url(), std::string(), std::string(), std::string("http:///"),
        bad.url(testsupport::Behaviour::NotFound)}) {
    EXPECT_NO_THROW(player->put(player::kDispIdUrl, Variant(url))) << url;
    EXPECT_EQ(player->get(player::kDispIdUrl), Variant(url));
    // Settled before the next put: "" does not replace a station under way (tested below).
    EXPECT_TRUE(testsupport::pump_until(
        [&] {
          auto s = engine_of(*player).state();
          return s == PlaybackState::Failed || s == PlaybackState::Idle;
        },
        5s))
        << url;
  }
}

TEST(PlayerComponent, EmptyPutOnAFreshPlayerStaysIdle) {
  auto player = make_player();
  player->put(player::kDispIdUrl, Variant(""));
  EXPECT_EQ(engine_of(*player).state(), PlaybackState::Idle);
  EXPECT_EQ(player->get(player::kDispIdUrl), Variant(""));
}

// Every logo click puts the address again, and opening a web player window puts the one that
// plays: the station that plays must go on without a gap. After a stop, a pause or a failure
// the same put is the listener asking for it again.
TEST(PlayerComponent, PutOfThePlayingAddressKeepsItGoingAndRestartsItOtherwise) {
  testsupport::StationServer station({{"/uno.mp3", 440, "Radio Uno"}});
  testsupport::SinkRecorder sink;
  auto player = make_player();
  const auto& engine = engine_of(*player);
  const Variant uno(station.url("/uno.mp3"));

  player->put(player::kDispIdUrl, uno);
  // Put again while still connecting: it goes on connecting, not over from the start.
  player->put(player::kDispIdUrl, uno);
  ASSERT_TRUE(sink.wait_for_tone(440, 10s));
  ASSERT_EQ(engine.state(), PlaybackState::Playing);

  sink.silent_windows_since_last_call();
  for (const Variant& again : {uno, Variant("")}) {
    player->put(player::kDispIdUrl, again);
    // A new start would show at once as Connecting.
    EXPECT_EQ(engine.state(), PlaybackState::Playing);
    EXPECT_EQ(player->get(player::kDispIdUrl), uno);
  }
  const auto heard = sink.recorded() + 1500ms;
  testsupport::pump_until(
      [&] { return sink.recorded() >= heard || engine.state() != PlaybackState::Playing; }, 10s);
  EXPECT_EQ(engine.state(), PlaybackState::Playing);
  int holes = 0;
  for (bool silent : sink.silent_windows_since_last_call())
    holes += silent;
  EXPECT_EQ(holes, 0);

  for (const player::PlayerCommand& command :
       {player::PlayerCommand{player::Stop{}}, player::PlayerCommand{player::Pause{}}}) {
    press(*player, command);
    ASSERT_TRUE(sink.wait_for_silence(3s));
    player->put(player::kDispIdUrl, uno);
    EXPECT_EQ(engine.state(), PlaybackState::Connecting);
    EXPECT_TRUE(sink.wait_for_tone(440, 10s));
  }

  // The station gone: the same put tries it again (and fails again, nobody answers).
  testsupport::BadServer bad;
  const Variant refused(bad.refused_url());
  player->put(player::kDispIdUrl, refused);
  ASSERT_TRUE(testsupport::pump_until([&] { return engine.state() == PlaybackState::Failed; }, 5s));
  player->put(player::kDispIdUrl, refused);
  EXPECT_EQ(engine.state(), PlaybackState::Connecting);
  EXPECT_TRUE(testsupport::pump_until([&] { return engine.state() == PlaybackState::Failed; }, 5s));
}

TEST(PlayerComponent, PlaysWhatIsPutAndFallsSilentWhenDestroyed) {
  testsupport::StationServer station(
      {{"/uno.mp3", 440, "Radio Uno"}, {"/dos.mp3", 660, "Radio Dos"}});
  testsupport::SinkRecorder sink;
  auto player = make_player();

  player->put(player::kDispIdUrl, Variant(station.url("/uno.mp3")));
  ASSERT_TRUE(sink.wait_for_tone(440, 10s));
  player->put(player::kDispIdUrl, Variant(station.url("/dos.mp3")));
  ASSERT_TRUE(sink.wait_for_tone(660, 10s));

  // Closing the main window destroys the player: the sound stops at once.
  player.reset();
  EXPECT_TRUE(sink.wait_for_silence(1s, 200ms));
}

// The station's server goes away under a playing station and comes back: the strip says the
// player is reconnecting, and the sound comes back clean (every 100 ms window holds the tone
// from then on: no hole, no burst of noise).
TEST(PlayerComponent, StationServerRestartShowsReconnectingAndTheSoundComesBack) {
  testsupport::StationServer station({{"/uno.mp3", 440, "Radio Uno"}});
  testsupport::SinkRecorder sink;
  auto player = make_player();
  const auto& engine = engine_of(*player);
  auto state_line = [&] {
    return testsupport::part<Gtk::Label>(player->widget(), "state_line").get_text().raw();
  };

  player->put(player::kDispIdUrl, Variant(station.url("/uno.mp3")));
  ASSERT_TRUE(sink.wait_for_tone(440, 10s));

  station.stop();
  EXPECT_TRUE(
      testsupport::pump_until([&] { return state_line().starts_with("Reconectando"); }, 20s))
      << state_line();
  EXPECT_TRUE(sink.wait_for_silence(5s));

  station.start();
  ASSERT_TRUE(sink.wait_for_tone(440, 30s)) << state_line();
  EXPECT_EQ(engine.state(), PlaybackState::Playing);
  EXPECT_TRUE(state_line().starts_with("Reproduciendo")) << state_line();
  const auto back = sink.recorded();
  testsupport::pump_until([&] { return sink.recorded() >= back + 2s; }, 10s);
  EXPECT_TRUE(sink.tone_present(440, 2s));
}

// The desktop's media controls, here playerctl on the test session bus, see the station and
// what it plays, and their play, pause and stop reach the sound.
TEST(PlayerComponent, MediaControlsFollowTheStationAndReachTheSound) {
  testsupport::StationServer station({{"/uno.mp3", 440, "Radio Uno"}});
  testsupport::SinkRecorder sink;
  auto player = make_player();
  const auto& controls = dynamic_cast<player::PlayerComponent&>(*player).media_controls();
  ASSERT_TRUE(testsupport::pump_until([&] { return !controls.bus_name().empty(); }, 5s))
      << "no session bus: run inside scripts/with-test-env";
  auto ctl = [&](const std::vector<std::string>& args) {
    return testsupport::playerctl(controls.bus_name(), args).out;
  };
  auto metadata = [&] { return ctl({"metadata", "--format", "{{title}}|{{artist}}"}); };

  player->put(player::kDispIdUrl, Variant(station.url("/uno.mp3")));
  ASSERT_TRUE(sink.wait_for_tone(440, 10s));
  EXPECT_EQ(ctl({"status"}), "Playing");
  EXPECT_TRUE(testsupport::pump_until([&] { return metadata() == "Radio Uno|"; }, 5s))
      << metadata();
  station.set_title("/uno.mp3", "Canción de prueba");
  EXPECT_TRUE(
      testsupport::pump_until([&] { return metadata() == "Canción de prueba|Radio Uno"; }, 15s))
      << metadata();

  ctl({"pause"});
  EXPECT_TRUE(sink.wait_for_silence(3s));
  EXPECT_EQ(ctl({"status"}), "Paused");
  ctl({"play"});
  EXPECT_TRUE(sink.wait_for_tone(440, 10s));
  EXPECT_EQ(ctl({"status"}), "Playing");
  ctl({"stop"});
  EXPECT_TRUE(sink.wait_for_silence(3s));
  EXPECT_EQ(ctl({"status"}), "Stopped");

  ctl({"volume", "0.2"});
  EXPECT_TRUE(testsupport::pump_until([&] { return engine_of(*player).volume() == 20; }, 5s));
  EXPECT_EQ(ctl({"volume"}).substr(0, 4), "0.20");
}

}  // namespace
