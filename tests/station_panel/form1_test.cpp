#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/project.h"
#include "player/player_identity.h"
#include "resources/resources.h"
#include "station_panel/form1.h"
#include "tests/support/forms/recording_presenter.h"
#include "tests/support/gtk/click.h"
#include "tests/support/gtk/screenshot.h"
#include "tests/support/layout/logo_layout.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/station_server.h"
#include "web_player/browser/browser_interface.h"

namespace {

using testsupport::pixel_at;
using testsupport::pump_until;
using testsupport::Rgb;

struct Place {
  const char* name;
  int x, y, width, height;  // pixels of the client area
};

// The pictures where the design puts them (the same places the end-to-end tests click), and
// the other elements where they must appear, in pixels at 96 dots per inch.
const std::vector<Place>& pictures() {
  static const std::vector<testsupport::LogoPlace> logos = testsupport::logo_layout();
  static const std::vector<Place> places = [] {
    std::vector<Place> out;
    for (const auto& l : logos)
      out.push_back({l.name.c_str(), l.x, l.y, l.width, l.height});
    return out;
  }();
  return places;
}
const Place kLabels[] = {{"Label2", 16, 168, 209, 17}, {"Label1", 16, 384, 209, 17}};
const Place kPlayer{"WindowsMediaPlayer1", 8, 496, 489, 65};

bool natural_size(const std::string& name) {
  return name == "Image6" || name == "Image7" || name == "Image8";
}

void expect_at(Gtk::Widget& widget, const Place& p) {
  const Gtk::Allocation a = widget.get_allocation();
  EXPECT_EQ(a.get_x(), p.x) << p.name;
  EXPECT_EQ(a.get_y(), p.y) << p.name;
  EXPECT_EQ(a.get_width(), p.width) << p.name;
  EXPECT_EQ(a.get_height(), p.height) << p.name;
}

// The picture as it should look on the window: scaled to its place unless drawn at natural
// size, over the window's white where it is transparent.
Glib::RefPtr<Gdk::Pixbuf> expected_look(const Place& p) {
  const std::string name = p.name;
  const bool gif = name == "Image2" || name == "Image5" || name == "Image7" || name == "Image8" ||
                   name == "Image10";
  auto picture = resources::load_picture("/sorvanti/pictures/" + name + (gif ? ".gif" : ".jpg"));
  if (!natural_size(p.name))
    picture = picture->scale_simple(p.width, p.height, Gdk::INTERP_BILINEAR);
  auto white = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, p.width, p.height);
  white->fill(0xffffffff);
  picture->composite(white, 0, 0, p.width, p.height, 0, 0, 1, 1, Gdk::INTERP_NEAREST, 255);
  return white;
}

int largest_difference(const Glib::RefPtr<Gdk::Pixbuf>& a, const Glib::RefPtr<Gdk::Pixbuf>& b) {
  int worst = 0;
  for (int y = 0; y < a->get_height(); ++y)
    for (int x = 0; x < a->get_width(); ++x) {
      const Rgb p = pixel_at(a, x, y), q = pixel_at(b, x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  return worst;
}

struct MainWindow : testing::Test {
  MainWindow() {
    app::connect_runtime(runtime, web_player::make_browser_component, player::make_engine);
    // A handler's error is recorded, never shown in a modal box that no one here would answer.
    runtime.set_error_presenter(std::make_unique<testsupport::RecordingPresenter>(errors));
    form.show();
    EXPECT_TRUE(pump_until([&] { return form.window()->get_mapped(); }));
    // Every element laid out: the last in design order has its place.
    EXPECT_TRUE(pump_until([&] { return form.label("Label1").get_allocated_width() == 209; }));
  }
  forms::Runtime runtime;
  std::vector<testsupport::ShownError> errors;
  station_panel::Form1& form = runtime.default_instance<station_panel::Form1>();
};

TEST_F(MainWindow, EveryElementIsWhereTheDesignPutsIt) {
  Gtk::Window& window = *form.window();
  EXPECT_EQ(window.get_title(), "Tolvamira - Radios Online - 3.0");
  // The window's icons are the application icon file's four images, in its order.
  const auto icons = window.get_icon_list();
  const auto file_images = resources::load_icon_images("/sorvanti/icons/sorvanti.ico");
  ASSERT_EQ(icons.size(), 4u);
  ASSERT_EQ(file_images.size(), 4u);
  auto icon = icons.begin();
  for (const auto& image : file_images) {
    const auto& shown = *icon++;
    ASSERT_EQ(shown->get_width(), image->get_width());
    ASSERT_EQ(shown->get_height(), image->get_height());
    EXPECT_EQ(largest_difference(shown, image), 0);
  }
  int width = 0, height = 0;
  window.get_size(width, height);
  EXPECT_EQ(width, 506);
  EXPECT_EQ(height, 574);
  int x = 0, y = 0;
  window.get_window()->get_origin(x, y);
  EXPECT_EQ(x, (1280 - 506) / 2);  // centred on the 1280 x 1024 test screen
  EXPECT_EQ(y, (1024 - 574) / 2);

  for (const Place& p : pictures())
    expect_at(form.picture(p.name), p);
  for (const Place& p : kLabels)
    expect_at(form.label(p.name), p);
  // The rules' widgets cover their 3-pixel rows from x 16 to 488 (centred on rows 184, 400).
  expect_at(form.line("Line2"), {"Line2", 15, 183, 475, 3});
  expect_at(form.line("Line1"), {"Line1", 15, 399, 475, 3});
  forms::HostedComponent* player = form.hosted("WindowsMediaPlayer1").component();
  ASSERT_NE(player, nullptr);
  expect_at(player->widget(), kPlayer);
}

TEST_F(MainWindow, LooksAsDesigned) {
  const auto shot = testsupport::screenshot(*form.window());
  const Rgb white{255, 255, 255};
  // Background between the elements and beyond the last one.
  for (auto [x, y] :
       {std::pair{4, 4}, std::pair{503, 300}, std::pair{250, 570}, std::pair{130, 290}})
    EXPECT_EQ(pixel_at(shot, x, y), white) << x << "," << y;

  // Headings: dark text on white inside their rectangles, nothing dark just below them.
  for (const Place& p : kLabels) {
    int dark = 0;
    for (int y = p.y; y < p.y + p.height; ++y)
      for (int x = p.x; x < p.x + p.width; ++x)
        dark += pixel_at(shot, x, y).r < 90;
    EXPECT_GT(dark, 60) << p.name;
    EXPECT_EQ(pixel_at(shot, p.x + p.width - 2, p.y + 1), white) << p.name;  // past the text
  }

  // Rules: three black rows where no other element covers them.
  for (auto [x, row] :
       {std::pair{255, 184}, std::pair{480, 184}, std::pair{300, 400}, std::pair{480, 400}}) {
    EXPECT_EQ(pixel_at(shot, x, row - 2), white) << x << "," << row;
    for (int y = row - 1; y <= row + 1; ++y)
      EXPECT_EQ(pixel_at(shot, x, y), (Rgb{0, 0, 0})) << x << "," << y;
    EXPECT_EQ(pixel_at(shot, x, row + 2), white) << x << "," << row;
  }

  // Pictures: stretched ones fill their place; natural-size ones pixel for pixel.
  for (const Place& p : pictures()) {
    const auto drawn = testsupport::crop(shot, p.x, p.y, p.width, p.height);
    EXPECT_LE(largest_difference(drawn, expected_look(p)), natural_size(p.name) ? 1 : 3) << p.name;
  }
}

TEST_F(MainWindow, ClicksOffThePicturesReachNoPicture) {
  int presses = 0;
  std::string last;
  for (const Place& p : pictures())
    form.picture(p.name).signal_button_press_event().connect(
        [&, name = std::string(p.name)](GdkEventButton*) {
          ++presses;
          last = name;
          return false;
        },
        false);
  Gtk::Widget& client = *form.window()->get_child();
  // A heading, each rule, and the background in several places.
  for (auto [x, y] :
       {std::pair{40, 175}, std::pair{40, 390}, std::pair{300, 184}, std::pair{300, 400},
        std::pair{4, 4}, std::pair{503, 300}, std::pair{130, 290}, std::pair{250, 570}})
    testsupport::click(client, x, y);
  EXPECT_EQ(presses, 0) << last;

  // The same clicks do reach a picture when aimed at one.
  for (const Place& p : pictures()) {
    testsupport::click(client, p.x + p.width / 2, p.y + p.height / 2);
    EXPECT_EQ(last, p.name);
  }
  EXPECT_EQ(presses, 13);
  for (const auto& e : errors)
    ADD_FAILURE() << "a click ended in error " << e.number << ": " << e.description;
}

TEST_F(MainWindow, EnlargingTheWindowMovesNothing) {
  form.window()->resize(800, 760);
  ASSERT_TRUE(pump_until([&] { return form.window()->get_child()->get_allocated_width() == 800; }));
  for (const Place& p : pictures())
    expect_at(form.picture(p.name), p);
  expect_at(form.hosted("WindowsMediaPlayer1").component()->widget(), kPlayer);
  const auto shot = testsupport::screenshot(*form.window());
  EXPECT_EQ(pixel_at(shot, 790, 750), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel_at(shot, 600, 300), (Rgb{255, 255, 255}));
}

}  // namespace

namespace {

using namespace std::chrono_literals;

TEST_F(MainWindow, TheKeyboardFocusGoesToThePlayerTheOnlyElementThatTakesIt) {
  Gtk::Window& window = *form.window();
  window.unset_focus();
  form.set_focus();
  Gtk::Widget& player = form.hosted("WindowsMediaPlayer1").component()->widget();
  const Gtk::Widget* focus = window.get_focus();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == &player || focus->is_ancestor(player));
  for (const Place& p : kLabels)
    EXPECT_FALSE(form.label(p.name).get_can_focus()) << p.name;
}

// A late-bound call that the real player does not know, made in a handler of the window:
// the run-time error ends the application, its message box over the main window.
TEST_F(MainWindow, AnUnknownMemberOfThePlayerEndsTheApplicationWith438) {
  std::vector<testsupport::ShownError> shown;
  runtime.set_error_presenter(std::make_unique<testsupport::RecordingPresenter>(shown));
  const Gtk::Window* window = form.window();
  bool after = false;
  runtime.raise(
      [&] {
        form.hosted("WindowsMediaPlayer1").object().get(104);
        after = true;
      },
      &form);
  EXPECT_FALSE(after);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].number, 438);
  EXPECT_EQ(shown[0].description, "El objeto no acepta esta propiedad o método");
  EXPECT_EQ(shown[0].parent, window);
  EXPECT_FALSE(form.loaded());
}

// Closing by the close button unloads the window and everything on it, the player among them,
// without GTK complaining about widgets used after it destroyed them (criticals are fatal here):
// a station that was playing falls silent at once.
TEST_F(MainWindow, ClosingUnloadsTheWindowAndSilencesItsPlayer) {
  constexpr int kTone = 660;
  testsupport::StationServer station({{"/uno.mp3", kTone, "Radio Uno"}});
  testsupport::SinkRecorder sink;
  form.hosted("WindowsMediaPlayer1").object().put(player::kDispIdUrl, station.url("/uno.mp3"));
  ASSERT_TRUE(sink.wait_for_tone(kTone, 15s));

  // The player's widget lives inside the component: it goes when the component is released.
  bool player_gone = false;
  g_object_weak_ref(
      G_OBJECT(form.hosted("WindowsMediaPlayer1").component()->widget().gobj()),
      [](gpointer gone, GObject*) { *static_cast<bool*>(gone) = true; }, &player_gone);

  form.window()->close();
  ASSERT_TRUE(pump_until([&] { return !form.loaded(); }));
  EXPECT_EQ(form.window(), nullptr);
  EXPECT_TRUE(pump_until([&] { return player_gone; }));
  EXPECT_TRUE(sink.wait_for_silence(2s));

  form.show();  // and it loads again as new, with nothing playing
  ASSERT_TRUE(pump_until([&] { return form.window()->get_mapped(); }));
  EXPECT_NE(form.hosted("WindowsMediaPlayer1").component(), nullptr);
  EXPECT_TRUE(sink.wait_for_silence(3s, 1s));  // the new player plays nothing
}

}  // namespace
