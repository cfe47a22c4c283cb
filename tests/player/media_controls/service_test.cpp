// The player's face on the session bus, seen through real clients (playerctl, gdbus) on the
// test environment's own bus: what they read follows the player's events, and what they ask
// arrives as the player's own commands.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <giomm/dbusconnection.h>
#include <giomm/init.h>

#include "player/media_controls/service.h"
#include "tests/support/bus/playerctl.h"
#include "tests/support/loop/pump.h"

namespace {

using namespace std::chrono_literals;
using player::PlaybackState;
using player::PlayerCommand;
using testsupport::playerctl;

constexpr const char* kAppId = "org.sorvanti.Sorvanti";

class MprisService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Gio::init(); }

  void SetUp() override {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "run inside scripts/with-test-env";
    ASSERT_TRUE(testsupport::pump_until([&] { return !service.bus_name().empty(); }, 5s));
  }

  std::string ctl(const std::vector<std::string>& args) {
    auto answer = playerctl(service.bus_name(), args);
    EXPECT_EQ(answer.exit_code, 0) << args[0];
    return answer.out;
  }

  // What a command line gives the player, once its call has been answered.
  std::vector<PlayerCommand> commands_from(const std::vector<std::string>& args) {
    commands.clear();
    ctl(args);
    return commands;
  }

  std::vector<PlayerCommand> commands;
  player::media_controls::Service service{
      kAppId, [this](const PlayerCommand& c) { commands.push_back(c); }};
};

TEST_F(MprisService, IdentifiesItselfUnderItsName) {
  EXPECT_EQ(service.bus_name(), "org.mpris.MediaPlayer2.sorvanti");
  auto all =
      testsupport::run_client({"gdbus", "call", "--session", "--dest", service.bus_name(),
                               "--object-path", "/org/mpris/MediaPlayer2", "--method",
                               "org.freedesktop.DBus.Properties.GetAll", "org.mpris.MediaPlayer2"});
  ASSERT_EQ(all.exit_code, 0);
  for (const char* expected :
       {"'Identity': <'Sorvanti'>", "'DesktopEntry': <'org.sorvanti.Sorvanti'>",
        "'CanQuit': <false>", "'CanRaise': <false>", "'HasTrackList': <false>",
        "'SupportedUriSchemes': <@as []>", "'SupportedMimeTypes': <@as []>"})
    EXPECT_NE(all.out.find(expected), std::string::npos) << expected << " in " << all.out;

  auto player = testsupport::run_client({"gdbus", "call", "--session", "--dest", service.bus_name(),
                                         "--object-path", "/org/mpris/MediaPlayer2", "--method",
                                         "org.freedesktop.DBus.Properties.GetAll",
                                         "org.mpris.MediaPlayer2.Player"});
  ASSERT_EQ(player.exit_code, 0);
  for (const char* expected :
       {"'CanPlay': <true>", "'CanPause': <true>", "'CanControl': <true>", "'CanGoNext': <false>",
        "'CanGoPrevious': <false>", "'CanSeek': <false>", "'Rate': <1.0>", "'Position': <int64 0>",
        "'PlaybackStatus': <'Stopped'>"})
    EXPECT_NE(player.out.find(expected), std::string::npos) << expected << " in " << player.out;
}

// What the listener's desktop shows, after each thing the player tells.
TEST_F(MprisService, StatusAndMetadataFollowThePlayer) {
  struct Step {
    player::PlayerEvent event;
    const char* status;
    const char* title_and_artist;
  };
  const Step steps[] = {
      {player::StateChanged{PlaybackState::Connecting}, "Playing", "|"},
      {player::StationName{"Radio Uno"}, "Playing", "Radio Uno|"},
      {player::StateChanged{PlaybackState::Buffering}, "Playing", "Radio Uno|"},
      {player::StateChanged{PlaybackState::Playing}, "Playing", "Radio Uno|"},
      {player::TitleChanged{"Canción del mañana"}, "Playing", "Canción del mañana|Radio Uno"},
      {player::StateChanged{PlaybackState::Paused}, "Paused", "Canción del mañana|Radio Uno"},
      {player::StateChanged{PlaybackState::Reconnecting}, "Playing",
       "Canción del mañana|Radio Uno"},
      {player::StateChanged{PlaybackState::Stopped}, "Stopped", "Canción del mañana|Radio Uno"},
      // A new address: the old station and title go.
      {player::TitleChanged{""}, "Stopped", "Radio Uno|"},
      {player::StationName{""}, "Stopped", "|"},
      {player::TitleChanged{"Sin nombre de emisora"}, "Stopped", "Sin nombre de emisora|"},
      {player::StateChanged{PlaybackState::Failed}, "Stopped", "Sin nombre de emisora|"},
  };
  // The follower hears the changes as the bus signals them; each plain call reads them anew.
  testsupport::PlayerctlFollower follow(service.bus_name(), {"status"});
  ASSERT_TRUE(follow.wait_for_last_line("Stopped"));
  for (const auto& step : steps) {
    service.show_event(step.event);
    EXPECT_TRUE(follow.wait_for_last_line(step.status)) << step.title_and_artist;
    EXPECT_EQ(ctl({"status"}), step.status);
    EXPECT_EQ(ctl({"metadata", "--format", "{{xesam:title}}|{{xesam:artist}}"}),
              step.title_and_artist);
  }
}

TEST_F(MprisService, MetadataChangesAreSignalled) {
  // playerctl follows the metadata of a player that plays (a stopped one shows none).
  service.show_event(player::StateChanged{PlaybackState::Playing});
  testsupport::PlayerctlFollower follow(service.bus_name(),
                                        {"metadata", "--format", "{{title}}|{{mpris:trackid}}"});
  service.show_event(player::StationName{"Radio Dos"});
  ASSERT_TRUE(testsupport::pump_until([&] {
    return !follow.lines().empty() &&
           follow.lines().back().starts_with("Radio Dos|'/org/sorvanti/");
  })) << testing::PrintToString(follow.lines());
  std::string first_track = follow.lines().back();
  service.show_event(player::TitleChanged{"Otra canción"});
  ASSERT_TRUE(testsupport::pump_until(
      [&] { return follow.lines().back().starts_with("Otra canción|'/org/sorvanti/"); }));
  // Each new thing on the air is a new track for the clients.
  EXPECT_NE(follow.lines().back().substr(follow.lines().back().find('|')),
            first_track.substr(first_track.find('|')));
}

TEST_F(MprisService, VolumeBothWays) {
  service.show_event(player::VolumeChanged{30, false});
  EXPECT_EQ(std::stod(ctl({"volume"})), 0.30);
  // A muted player still has its level: the interface has no mute of its own.
  service.show_event(player::VolumeChanged{30, true});
  EXPECT_EQ(std::stod(ctl({"volume"})), 0.30);

  struct Case {
    const char* asked;
    int volume;
  };
  for (const Case& c : {Case{"0.25", 25}, Case{"1.0", 100}, Case{"0", 0}, Case{"0.333", 33}}) {
    auto got = commands_from({"volume", c.asked});
    ASSERT_EQ(got.size(), 1u) << c.asked;
    ASSERT_TRUE(std::holds_alternative<player::SetVolume>(got[0])) << c.asked;
    EXPECT_EQ(std::get<player::SetVolume>(got[0]).volume, c.volume) << c.asked;
  }
}

TEST_F(MprisService, CallsArriveAsThePlayersCommands) {
  auto only = [](const std::vector<PlayerCommand>& got) {
    return got.size() == 1 ? got[0].index() : std::variant_npos;
  };
  constexpr auto kPlay = PlayerCommand(player::Play{}).index();
  constexpr auto kPause = PlayerCommand(player::Pause{}).index();
  constexpr auto kStop = PlayerCommand(player::Stop{}).index();

  EXPECT_EQ(only(commands_from({"play"})), kPlay);
  EXPECT_EQ(only(commands_from({"pause"})), kPause);
  EXPECT_EQ(only(commands_from({"stop"})), kStop);

  // The media key's toggle goes by what the player last said it does.
  service.show_event(player::StateChanged{PlaybackState::Connecting});
  EXPECT_EQ(only(commands_from({"play-pause"})), kPause);
  service.show_event(player::StateChanged{PlaybackState::Paused});
  EXPECT_EQ(only(commands_from({"play-pause"})), kPlay);
  service.show_event(player::StateChanged{PlaybackState::Stopped});
  EXPECT_EQ(only(commands_from({"play-pause"})), kPlay);

  // Nothing to skip to or seek in on a live station, and no window of its own to raise or
  // quit from here: playerctl does not even ask (the Can... properties say no), and a client
  // that calls anyway gets an answer and changes nothing.
  commands.clear();
  EXPECT_NE(playerctl(service.bus_name(), {"next"}).exit_code, 0);
  for (const char* method :
       {"org.mpris.MediaPlayer2.Player.Next", "org.mpris.MediaPlayer2.Player.Previous",
        "org.mpris.MediaPlayer2.Raise", "org.mpris.MediaPlayer2.Quit"}) {
    auto answer =
        testsupport::run_client({"gdbus", "call", "--session", "--dest", service.bus_name(),
                                 "--object-path", "/org/mpris/MediaPlayer2", "--method", method});
    EXPECT_EQ(answer.exit_code, 0) << method;
  }
  EXPECT_TRUE(commands.empty());
}

// Another player already holds the name (here another connection stands in for a second
// Sorvanti): this one shows itself under its instance name and works there.
TEST(MprisServiceName, SecondInstanceTakesItsOwnName) {
  Gio::init();
  auto other = Gio::DBus::Connection::create_for_address_sync(
      std::getenv("DBUS_SESSION_BUS_ADDRESS"),
      Gio::DBus::CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
          Gio::DBus::CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  // Asked again while an earlier test's service may still be giving the name back.
  auto take_name = [&] {
    auto reply = other->call_sync(
        "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        Glib::VariantContainerBase::create_tuple(
            {Glib::Variant<Glib::ustring>::create(player::media_controls::kBusName),
             Glib::Variant<guint32>::create(4 /* do not queue */)}),
        "org.freedesktop.DBus");
    return Glib::VariantBase::cast_dynamic<Glib::Variant<guint32>>(reply.get_child(0)).get() ==
           1 /* primary owner */;
  };
  ASSERT_TRUE(testsupport::pump_until(take_name, 5s));

  std::vector<PlayerCommand> commands;
  player::media_controls::Service service(kAppId,
                                          [&](const PlayerCommand& c) { commands.push_back(c); });
  ASSERT_TRUE(testsupport::pump_until([&] { return !service.bus_name().empty(); }, 5s));
  EXPECT_EQ(service.bus_name(), std::string(player::media_controls::kBusName) + ".instance" +
                                    std::to_string(::getpid()));
  EXPECT_EQ(playerctl(service.bus_name(), {"pause"}).exit_code, 0);
  EXPECT_EQ(commands.size(), 1u);
}

}  // namespace
