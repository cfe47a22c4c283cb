#pragma once

#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <string>

#include "app/project.h"
#include "player/player_identity.h"
#include "station_panel/form1.h"
#include "tests/support/gtk/click.h"
#include "tests/web_player/web_player_fixture.h"

namespace testsupport {

// Web player windows beside the program's real main window, shown, whose logos play through
// the real player: what a web page does must never stop them.
struct BesideMainWindow : WebPlayerRuntime {
  BesideMainWindow() {
    app::connect_runtime(runtime, web_player::make_browser_component, player::make_engine);
  }

  void SetUp() override {
    runtime.raise([&] { form.show(); });
    ASSERT_TRUE(pump_until([&] { return form.window() && form.window()->get_mapped(); }));
  }

  std::string playing() {
    return form.hosted("WindowsMediaPlayer1").object().get(player::kDispIdUrl).to_string();
  }

  // A click on a stream logo of the main window, delivered from the main loop as the pointer's
  // would be; true once its handler has handed the player that logo's address, within a second.
  bool click_plays(const std::string& picture, const std::string& address) {
    Gtk::Widget& p = form.picture(picture);
    sigc::connection pending = Glib::signal_timeout().connect(
        [&] {
          click(p, p.get_allocated_width() / 2.0, p.get_allocated_height() / 2.0);
          return false;
        },
        0);
    const bool played = pump_until([&] { return playing() == address; }, std::chrono::seconds(1));
    pending.disconnect();
    return played;
  }

  station_panel::Form1& form = runtime.default_instance<station_panel::Form1>();
};

}  // namespace testsupport
