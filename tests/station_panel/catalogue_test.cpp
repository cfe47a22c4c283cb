/*
 * Tests the station panel's catalogue, shortcuts and click handling. The catalogue maps each logo
 * picture either to a stream address or to a web-only window, and the shortcuts must follow the
 * order in which the window is read. The `Clicks` fixture connects the runtime to the browser and
 * engine factories, then registers a `RecordingPlayer` under the player's prog id and a recording
 * error presenter. It then shows `Form1` and waits for it to map, so clicks and keys reach real
 * widgets. The tests check the addresses put into the player, that web-only windows open once, and
 * that a failed window or put ends the program with one shown error and the player released.
 */
#include <gtest/gtest.h>

#include <gtkmm/label.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/project.h"
#include "forms/runtime_error.h"
#include "player/player_identity.h"
#include "station_panel/catalogue.h"
#include "station_panel/form1.h"
#include "station_panel/form1_design.h"
#include "tests/support/forms/recording_presenter.h"
#include "tests/support/gtk/click.h"
#include "tests/support/loop/pump.h"
#include "web_player/browser/browser_interface.h"
#include "web_player/window/navegador.h"

namespace {

using testsupport::pump_until;

// Every stream address of the catalogue on the default station server, picture by picture.
TEST(Catalogue, GivesEachStreamLogoItsOwnAddress) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Image1", "http://localhost:8600/"},
      {"Image2", "http://localhost/mocovi/"},
      {"Image3", "http://localhost/La100.mp3"},
      {"Image5", "http://localhost/audio959-rockandpop"},
      {"Image6", "http://localhost/popradio"},
      {"Image7", "http://localhost/mega"},
      {"Image8", "http://localhost/aspen"},
      {"Image9", "http://localhost/radio10"},
      {"Image10", "http://localhost/cadena3/cadena3"},
      {"Image11", "http://localhost/vale"},
      {"Image12", "http://localhost:8080/RadioLatina"},
  };
  std::vector<std::pair<std::string, std::string>> streams;
  std::vector<std::pair<std::string, std::string>> windows;
  // Each entry is either a `StreamLogo` or a `WebOnlyLogo`; `std::get` throws if the entry holds
  // neither.
  for (const auto& entry : station_panel::catalogue()) {
    if (const auto* s = std::get_if<station_panel::StreamLogo>(&entry.kind))
      streams.emplace_back(entry.picture, station_panel::stream_address(*s));
    else
      windows.emplace_back(entry.picture, std::get<station_panel::WebOnlyLogo>(entry.kind).window);
  }
  EXPECT_EQ(streams, expected);
  // Image4 opens the window named Navegador and Image13 the one named Navegador1, which the window
  // test below relies on.
  EXPECT_EQ(windows, (std::vector<std::pair<std::string, std::string>>{{"Image4", "Navegador"},
                                                                       {"Image13", "Navegador1"}}));
}

// Stands in for the player: remembers every address put into it, or refuses the put.
class RecordingPlayer : public forms::HostedComponent {
 public:
  // `alive` goes true on construction and false in the destructor, so a test can see whether the
  // runtime released the player.
  RecordingPlayer(std::vector<std::string>& puts, bool& alive, bool refuse)
      : puts_(puts), alive_(alive), refuse_(refuse) {
    alive_ = true;
  }
  ~RecordingPlayer() override { alive_ = false; }
  Gtk::Widget& widget() override { return label_; }
  forms::Variant invoke(forms::DispId id, forms::CallKind kind,
                        std::span<const forms::Variant> args) override {
    // Only a put of the URL property with one argument is accepted, and any other call raises
    // member-not-supported.
    if (id != player::kDispIdUrl || kind != forms::CallKind::PropertyPut || args.size() != 1)
      throw forms::RuntimeError::member_not_supported();
    // In refuse mode the put fails before anything is recorded, so `puts` stays empty.
    if (refuse_) throw forms::RuntimeError::component_failed("refused");
    puts_.push_back(args[0].to_string());
    return {};
  }

 private:
  std::vector<std::string>& puts_;
  bool& alive_;
  bool refuse_;
  // The label gives the runtime a widget to host in the player's place.
  Gtk::Label label_;
};

struct Clicks : testing::Test {
  void start(bool refuse_put = false) {
    app::connect_runtime(runtime, web_player::make_browser_component, player::make_engine);
    runtime.register_component(
        player::kPlayerProgId, [this, refuse_put](std::span<const std::uint8_t>) {
          return std::make_unique<RecordingPlayer>(puts, player_alive, refuse_put);
        });
    // Shown errors are collected in `errors` rather than displayed, so each test can count them.
    runtime.set_error_presenter(std::make_unique<testsupport::RecordingPresenter>(errors));
    runtime.raise([&] { form.show(); });
    // Waiting for the window to map means the pictures have allocations before `click` reads their
    // sizes.
    ASSERT_TRUE(pump_until([&] { return form.window() && form.window()->get_mapped(); }));
  }

  // A real pointer click in the middle of the picture, delivered as the event loop would.
  void click(const std::string& picture) {
    ASSERT_TRUE(form.loaded()) << "clicking " << picture << " on a window that is gone";
    Gtk::Widget& p = form.picture(picture);
    // A 100 by 75 picture, for example, is clicked at (50, 37.5).
    testsupport::click(p, p.get_allocated_width() / 2.0, p.get_allocated_height() / 2.0);
  }

  forms::Runtime runtime;
  // The form is the runtime's default instance, so after `unload` the same object is shown again.
  station_panel::Form1& form = runtime.default_instance<station_panel::Form1>();
  std::vector<std::string> puts;
  std::vector<testsupport::ShownError> errors;
  bool player_alive = false;
};

// Every logo has a key, given in the order a listener reads the window: the banner first, then
// row by row, left to right, F1 to F12.
TEST(Keys, FollowTheOrderInWhichTheWindowIsRead) {
  std::vector<const forms::PictureDesign*> logos;
  for (const auto& element : station_panel::form1_design().elements)
    if (const auto* picture = std::get_if<forms::PictureDesign>(&element)) logos.push_back(picture);
  // Rows: a logo whose top is above the middle of the row's first logo is in that row.
  std::ranges::sort(logos, {}, [](const auto* p) { return p->rect.top; });
  std::vector<std::vector<const forms::PictureDesign*>> rows;
  for (const auto* logo : logos) {
    const auto* first = rows.empty() ? nullptr : rows.back().front();
    // A logo joins the current row if its top is above the middle of that row's first logo. With
    // the first logo at top 100 and height 60, any top under 130 joins.
    if (first && logo->rect.top < first->rect.top + first->rect.height / 2)
      rows.back().push_back(logo);
    else
      rows.push_back({logo});
  }
  std::vector<std::string> keys;
  for (auto& row : rows) {
    // Within a row, logos are keyed from left to right.
    std::ranges::sort(row, {}, [](const auto* p) { return p->rect.left; });
    for (const auto* logo : row)
      keys.push_back(logo->shortcut);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"<Alt>Home", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
                                            "F8", "F9", "F10", "F11", "F12"}));
}

struct Sequence {
  const char* what;
  std::vector<std::string> clicks;
  std::vector<std::string> puts;
};

TEST_F(Clicks, EachClickHandsThePlayerTheStationAddress) {
  const std::string pop = "http://localhost/popradio", la100 = "http://localhost/La100.mp3";
  // A web-only logo puts the address of the last stream logo clicked, or the empty address if none
  // has been clicked on this window.
  const Sequence sequences[] = {
      {"a web-only logo first hands over the empty address", {"Image4"}, {""}},
      {"a web-only logo after a stream logo hands over that stream again",
       {"Image6", "Image13"},
       {pop, pop}},
      {"the same logo twice is put twice", {"Image6", "Image6"}, {pop, pop}},
      {"two stream logos in click order",
       {"Image3", "Image12"},
       {la100, "http://localhost:8080/RadioLatina"}},
      {"the banner plays the house stream", {"Image1"}, {"http://localhost:8600/"}},
      {"a web-only logo keeps the last stream logo's address, not the first",
       {"Image3", "Image6", "Image4", "Image13"},
       {la100, pop, pop, pop}},
  };
  start();
  for (const Sequence& s : sequences) {
    // Each sequence on a fresh main window: the address starts out empty again.
    form.unload();
    runtime.dispose_now();
    puts.clear();
    runtime.raise([&] { form.show(); });
    ASSERT_TRUE(pump_until([&] { return form.window() && form.window()->get_mapped(); }));
    for (const std::string& picture : s.clicks)
      click(picture);
    EXPECT_EQ(puts, s.puts) << s.what;
  }
  EXPECT_TRUE(errors.empty());
}

// A logo's key does what its click does, whatever has the keyboard focus.
TEST_F(Clicks, EachLogosKeyDoesWhatItsClickDoes) {
  start();
  testsupport::press_key(*form.window(), GDK_KEY_F2);
  testsupport::press_key(*form.window(), GDK_KEY_Home, GDK_MOD1_MASK);
  // Plain Home must put nothing, as the check for a third put shows.
  testsupport::press_key(*form.window(), GDK_KEY_Home);  // without Alt, nobody's key
  ASSERT_TRUE(pump_until([&] { return puts.size() >= 2; }));
  // A 50 ms wait checks that no third put turns up late.
  EXPECT_FALSE(pump_until([&] { return puts.size() > 2; }, std::chrono::milliseconds(50)));
  EXPECT_EQ(puts,
            (std::vector<std::string>{"http://localhost/La100.mp3", "http://localhost:8600/"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Clicks, AWebOnlyLogoOpensItsOwnWindowOnceAndBringsItForward) {
  start();
  auto& navegador = runtime.default_instance<web_player::Navegador>();
  auto& navegador1 = runtime.default_instance<web_player::Navegador1>();
  int loads = 0;
  // Only loads of `navegador` are counted, so opening `navegador1` leaves `loads` unchanged.
  runtime.signal_loaded().connect([&](forms::Form& f) { loads += &f == &navegador; });

  click("Image4");
  EXPECT_TRUE(navegador.loaded());
  EXPECT_FALSE(navegador1.loaded());
  Gtk::Window* first = navegador.window();
  click("Image4");  // open already: brought forward, not loaded again
  EXPECT_EQ(navegador.window(), first);
  EXPECT_EQ(loads, 1);

  click("Image13");  // both web players open side by side
  EXPECT_TRUE(navegador.loaded());
  EXPECT_TRUE(navegador1.loaded());

  navegador.window()->close();  // as the close button does
  ASSERT_TRUE(pump_until([&] { return !navegador.loaded(); }));
  click("Image4");  // loads afresh
  EXPECT_TRUE(navegador.loaded());
  EXPECT_EQ(loads, 2);
  // The four web-only clicks each put the empty address, since no stream logo was clicked first.
  EXPECT_EQ(puts, (std::vector<std::string>{"", "", "", ""}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Clicks, AWindowThatCannotOpenEndsTheProgramBeforeThePut) {
  start();
  // The browser control's factory now throws, so opening Image13's window fails. The unreachable
  // return only gives the lambda its return type.
  runtime.register_component("SHDocVwCtl.WebBrowser", [](std::span<const std::uint8_t>) {
    throw forms::RuntimeError::component_failed("no web view");
    return std::unique_ptr<forms::HostedComponent>();
  });
  click("Image13");
  ASSERT_EQ(errors.size(), 1u);
  // Only the error number is compared, since the message text differs from an empty one.
  EXPECT_EQ(errors[0].number, forms::RuntimeError::component_failed("").number());
  EXPECT_TRUE(puts.empty());
  EXPECT_TRUE(runtime.ending());
  EXPECT_NE(runtime.exit_status(), 0);
  // The main form is unloaded as the program ends, and no put was made before that.
  EXPECT_FALSE(form.loaded());
  // Disposing runs the pending teardown before `player_alive` is checked.
  runtime.dispose_now();
  EXPECT_FALSE(player_alive) << "the player is released on the error path too";
}

TEST_F(Clicks, ARefusedPutEndsTheProgram) {
  start(/*refuse_put=*/true);
  Gtk::Window* main_window = form.window();
  click("Image6");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].number, forms::RuntimeError::component_failed("").number());
  // The error's parent is the main window captured before the click.
  EXPECT_EQ(errors[0].parent, main_window) << "the message box belongs to the main window";
  EXPECT_TRUE(runtime.ending());
  EXPECT_NE(runtime.exit_status(), 0);
  runtime.dispose_now();
  EXPECT_FALSE(player_alive) << "the player is released on the error path too";
}

}  // namespace
