// The two web player windows as the program has them, against the local station server: each
// opens its station's page, and the page's player, once started, is heard.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "app/project.h"
#include "forms/application.h"
#include "tests/support/gtk/screenshot.h"
#include "tests/support/servers/child_process.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/web_player/web_player_fixture.h"
#include "web_player/browser/browser_interface.h"
#include "web_player/window/navegador.h"

#ifndef SORVANTI_CATALOGUE_SERVER_SCRIPT
#error "SORVANTI_CATALOGUE_SERVER_SCRIPT must name station_server/catalogue-server"
#endif

namespace {

using namespace std::chrono_literals;
using testsupport::pump_until;

class StationPages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/sorvanti-pages-test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    state_dir_ = dir;
    setenv("SORVANTI_CATALOGUE_STATE", dir, 1);
    ASSERT_EQ(testsupport::run_program({SORVANTI_CATALOGUE_SERVER_SCRIPT, "start"}, 120s), 0)
        << "is something else using port 80, 8600 or 8080?";
  }
  static void TearDownTestSuite() {
    testsupport::run_program({SORVANTI_CATALOGUE_SERVER_SCRIPT, "stop"}, 20s);
    std::system(("rm -rf '" + state_dir_ + "'").c_str());
  }

  StationPages() {
    app::connect_runtime(runtime, web_player::make_browser_component, player::make_engine);
  }

  // Shows the window and follows its caption to the page's name.
  template <class W>
  W& open(const std::string& page_name) {
    W& window = runtime.template default_instance<W>();
    window.show();
    std::vector<std::string> captions;
    testsupport::WebPlayerRuntime::record_captions(window, captions);
    EXPECT_TRUE(pump_until([&] { return !window.timer("timTimer").enabled(); }, 15s));
    captions.erase(std::unique(captions.begin(), captions.end()), captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"", "Trabajando...", page_name}));
    return window;
  }

  // Whether the window comes to show the colour at (x, y): WebKit draws the page a moment
  // after its name can be known.
  static bool shows(forms::Form& window, int x, int y, testsupport::Rgb colour) {
    return pump_until(
        [&] {
          return testsupport::pixel_at(testsupport::screenshot(*window.window()), x, y) == colour;
        },
        5s);
  }

  static void press_play(forms::Form& window) {
    auto* view = WEBKIT_WEB_VIEW(testsupport::WebPlayerRuntime::browser(window).widget().gobj());
    webkit_web_view_evaluate_javascript(view, "document.getElementById('reproductor').play()", -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  static inline std::string state_dir_;
  forms::Runtime runtime;
};

TEST_F(StationPages, EachWindowOpensItsStationsPageAndItsPlayerIsHeard) {
  testsupport::SinkRecorder sink;
  auto& navegador = open<web_player::Navegador>("Los 40 Principales Argentina");
  EXPECT_EQ(navegador.StartingAddress,
            "http://localhost/_players/prisa_radio/std_player_ar.php?callsign=LOS40_ARGENTINA");
  // The page is drawn: the station's black band across the top, its dark body below.
  EXPECT_TRUE(shows(navegador, 400, 8, {0, 0, 0}));
  EXPECT_TRUE(shows(navegador, 400, 300, {0x11, 0x11, 0x11}));
  // No sound of its own until the listener presses play.
  EXPECT_TRUE(sink.wait_for_silence(3s, 1000ms));
  press_play(navegador);
  EXPECT_TRUE(pump_until([&] { return !sink.silent(500ms); }, 15s)) << "Navegador is not heard";
  navegador.window()->close();
  ASSERT_TRUE(pump_until([&] { return !navegador.loaded(); }));
  EXPECT_TRUE(sink.wait_for_silence(10s, 500ms)) << "the page's sound outlived its window";

  auto& navegador1 = open<web_player::Navegador1>("Radio Mitre - AM 790");
  EXPECT_EQ(navegador1.StartingAddress, "http://localhost/radio.php?id=13");
  // The page is drawn: the station's blue band across the top.
  EXPECT_TRUE(shows(navegador1, 400, 8, {0x0b, 0x3d, 0x91}));
  press_play(navegador1);
  EXPECT_TRUE(pump_until([&] { return !sink.silent(500ms); }, 15s)) << "Navegador1 is not heard";
}

// The program itself: its main window closes first, the web player window keeps it running,
// and it ends when that window closes too.
TEST_F(StationPages, ClosingTheMainWindowLeavesAWebPlayerWindowRunning) {
  forms::Application application(app::project_settings());
  forms::Runtime& rt = application.runtime();
  app::connect_runtime(rt, web_player::make_browser_component, player::make_engine);
  std::vector<std::string> steps;
  int ticks = 0;
  auto* main_window = static_cast<forms::Form*>(nullptr);
  // One step every 100 ms: a small script of what a listener does.
  sigc::connection script = Glib::signal_timeout().connect(
      [&] {
        auto& navegador = rt.default_instance<web_player::Navegador>();
        if (steps.empty() && !rt.loaded_forms().empty()) {
          main_window = rt.loaded_forms().front();
          navegador.show();
          steps.push_back("shown");
        } else if (steps.size() == 1 && !navegador.timer("timTimer").enabled()) {
          main_window->window()->close();
          steps.push_back("main closed");
        } else if (steps.size() == 2 && !main_window->loaded()) {
          steps.push_back(navegador.loaded() ? "web player open" : "web player gone");
          navegador.window()->close();
        }
        if (++ticks > 300) rt.end(2);  // lost after 30 s: end the run rather than hang
        return true;
      },
      100);
  EXPECT_EQ(application.run(), 0);
  script.disconnect();
  EXPECT_EQ(steps, (std::vector<std::string>{"shown", "main closed", "web player open"}));
}

}  // namespace
