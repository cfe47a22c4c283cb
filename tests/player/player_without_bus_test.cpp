// Without a session bus the player plays as before and says nothing about the bus: the media
// controls are simply not there. A process of its own, since GLib keeps the session bus it
// found for the whole process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>

#include "player/component/player_component.h"
#include "player/player_identity.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/station_server.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> complaints;

// Everything GLib and the libraries on it would print as a warning or worse.
GLogWriterOutput keep_complaints(GLogLevelFlags level, const GLogField* fields, gsize n_fields,
                                 gpointer) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
    for (gsize i = 0; i < n_fields; ++i)
      if (std::string_view(fields[i].key) == "MESSAGE")
        complaints.emplace_back(static_cast<const char*>(fields[i].value));
  }
  return g_log_writer_default(level, fields, n_fields, nullptr);
}

TEST(PlayerWithoutSessionBus, PlaysAndSaysNothing) {
  // Set before anything here looks for the bus; DISPLAY stays, as on a desktop whose bus is gone.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvanti-no-bus", 1);
  g_log_set_writer_func(keep_complaints, nullptr, nullptr);

  testsupport::StationServer station({{"/uno.mp3", 440, "Radio Uno"}});
  auto player = player::make_player_component(player::kDefaultStateRecord, player::make_engine);
  auto& component = dynamic_cast<player::PlayerComponent&>(*player);

  player->put(player::kDispIdUrl, forms::Variant(station.url("/uno.mp3")));
  EXPECT_TRUE(testsupport::pump_until(
      [&] {
        return component.media_controls().without_bus() &&
               component.engine().state() == player::PlaybackState::Playing;
      },
      10s));
  EXPECT_TRUE(component.media_controls().bus_name().empty());
  player.reset();
  EXPECT_TRUE(complaints.empty()) << testing::PrintToString(complaints);
}

}  // namespace
