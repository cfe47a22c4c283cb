#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>

#include "forms/message_box_presenter.h"
#include "forms/runtime_error.h"
#include "forms/twips.h"
#include "tests/forms/probe_form.h"
#include "tests/support/forms/recording_presenter.h"
#include "tests/support/gtk/click.h"
#include "tests/support/gtk/screenshot.h"
#include "tests/support/loop/pump.h"

namespace {

using probe::ProbeForm;
using testsupport::pixel_at;
using testsupport::pump_until;
using testsupport::Rgb;

struct Controls : testing::Test, probe::ProbeRuntime {
  Controls() {
    form.show();
    EXPECT_TRUE(pump_until([&] { return form.window()->get_mapped(); }));
  }
  ProbeForm& form = runtime.default_instance<ProbeForm>();
};

TEST_F(Controls, APictureClickReachesOnlyThatPicturesHandler) {
  Gtk::Widget& red = form.picture("Red");
  testsupport::click(red, 5, 5);
  EXPECT_EQ(form.red_clicks, 1);
  EXPECT_EQ(form.blue_clicks, 0);

  testsupport::click(red, 5, 5, 3);  // the right button is no Click
  EXPECT_EQ(form.red_clicks, 1);

  // The heading, the rule and the bare background take clicks without any handler running.
  Gtk::Widget& surface = *form.window()->get_child();
  for (auto [x, y] :
       {std::pair{20, 65}, std::pair{100, 90}, std::pair{185, 145}, std::pair{160, 60}})
    testsupport::click(surface, x, y);
  EXPECT_EQ(form.red_clicks, 1);
  EXPECT_EQ(form.blue_clicks, 0);

  testsupport::click(form.picture("Blue"), 39, 29);
  EXPECT_EQ(form.blue_clicks, 1);
}

// What a screen reader finds: a button with the design's name, never a focus stop, whose
// "click" action makes the same Click once the tool has had its answer.
TEST_F(Controls, APictureIsAButtonToAssistiveToolsWithClickAsItsAction) {
  Gtk::Widget& red = form.picture("Red");
  AtkObject* accessible = red.get_accessible()->gobj();
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_PUSH_BUTTON);
  EXPECT_STREQ(atk_object_get_name(accessible), "Rojo");
  EXPECT_FALSE(red.get_can_focus());
  AtkAction* action = ATK_ACTION(accessible);
  ASSERT_EQ(atk_action_get_n_actions(action), 1);
  EXPECT_STREQ(atk_action_get_name(action, 0), "click");

  ASSERT_TRUE(atk_action_do_action(action, 0));
  EXPECT_EQ(form.red_clicks, 0);
  ASSERT_TRUE(pump_until([&] { return form.red_clicks == 1; }));
  EXPECT_EQ(form.blue_clicks, 0);

  red.set_sensitive(false);  // as a pointer click, no Click on a disabled picture
  EXPECT_FALSE(atk_action_do_action(action, 0));
  red.set_sensitive(true);

  // Its Click goes the way of every event: a failing handler ends in the error message box.
  std::vector<testsupport::ShownError> shown;
  runtime.set_error_presenter(std::make_unique<testsupport::RecordingPresenter>(shown));
  form.on_red_click = [] { throw forms::RuntimeError::type_mismatch(); };
  ASSERT_TRUE(atk_action_do_action(action, 0));
  ASSERT_TRUE(pump_until([&] { return !shown.empty(); }));
  EXPECT_EQ(shown[0].number, 13);
}

// A picture's key clicks it whatever has the keyboard focus (the picture itself never does),
// and its action reports the key as its accelerator, which screen readers say with its name.
TEST_F(Controls, APicturesKeyClicksItFromAnywhereInItsWindow) {
  AtkAction* red = ATK_ACTION(form.picture("Red").get_accessible()->gobj());
  EXPECT_STREQ(atk_action_get_keybinding(red, 0), ";;F5");
  EXPECT_EQ(atk_action_get_keybinding(ATK_ACTION(form.picture("Blue").get_accessible()->gobj()), 0),
            nullptr);

  form.thing().area.grab_focus();
  ASSERT_TRUE(form.thing().area.is_focus());
  testsupport::press_key(*form.window(), GDK_KEY_F5);
  ASSERT_TRUE(pump_until([&] { return form.red_clicks == 1; }));
  EXPECT_TRUE(form.thing().area.is_focus());
  testsupport::press_key(*form.window(), GDK_KEY_F6);  // nobody's key
  form.picture("Red").set_sensitive(false);
  testsupport::press_key(*form.window(), GDK_KEY_F5);
  EXPECT_FALSE(pump_until([&] { return form.red_clicks > 1; }, std::chrono::milliseconds(50)));
  EXPECT_EQ(form.blue_clicks, 0);
}

TEST_F(Controls, TimerTicksWhileEnabledAndStopsWhenDisabled) {
  forms::TimerControl& tick = form.timer("Tick");
  EXPECT_FALSE(pump_until([&] { return form.ticks > 0; }, std::chrono::milliseconds(50)));
  form.on_tick = [&] {
    if (form.ticks == 3) tick.set_enabled(false);
  };
  tick.set_enabled(true);
  ASSERT_TRUE(pump_until([&] { return form.ticks == 3; }));
  EXPECT_FALSE(pump_until([&] { return form.ticks > 3; }, std::chrono::milliseconds(60)));

  // Closing the window stops a running timer with it.
  tick.set_enabled(true);
  ASSERT_TRUE(pump_until([&] { return form.ticks == 4; }));
  form.on_tick = nullptr;
  form.window()->close();
  const int at_close = form.ticks;
  EXPECT_FALSE(pump_until([&] { return form.ticks > at_close; }, std::chrono::milliseconds(60)));
}

TEST_F(Controls, HostedComponentIsCreatedFromItsStateAndPlacedInItsRectangle) {
  probe::Thing& thing = form.thing();
  EXPECT_EQ(thing.state, (std::vector<std::uint8_t>{7, 8, 9}));
  ASSERT_TRUE(pump_until([&] { return thing.area.get_allocated_width() == 100; }));
  const Gtk::Allocation a = thing.area.get_allocation();
  EXPECT_EQ(a.get_x(), 10);
  EXPECT_EQ(a.get_y(), 110);
  EXPECT_EQ(a.get_height(), 30);

  form.hosted("Thing").object().put(1, "x");
  EXPECT_EQ(thing.value, "x");

  thing.fire(104);
  thing.fire(105);  // an event with no handler
  EXPECT_EQ(form.events, 1);

  form.hosted("Thing").set_width(form.scale_width());
  EXPECT_FLOAT_EQ(form.hosted("Thing").width(), 3000.0f);
  EXPECT_TRUE(pump_until([&] { return thing.area.get_allocated_width() == 200; }));

  // No factory for its ProgID: an empty place, and a call into it is an error.
  EXPECT_EQ(form.hosted("Nothing").component(), nullptr);
  try {
    form.hosted("Nothing").object().put(1, "x");
    ADD_FAILURE();
  } catch (const forms::RuntimeError& e) {
    EXPECT_EQ(e.number(), 424);
  }
}

TEST_F(Controls, ElementsAreDrawnWhereTheDesignPutsThem) {
  const auto shot = testsupport::screenshot(*form.window());
  ASSERT_EQ(shot->get_width(), 200);
  ASSERT_EQ(shot->get_height(), 150);
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  EXPECT_EQ(pixel_at(shot, 199, 149), white);
  EXPECT_EQ(pixel_at(shot, 9, 9), white);
  // Red stretched from 20 x 15 over its whole 40 x 30 rectangle.
  for (auto [x, y] : {std::pair{10, 10}, std::pair{49, 39}, std::pair{30, 25}})
    EXPECT_EQ(pixel_at(shot, x, y), (Rgb{255, 0, 0})) << x << "," << y;
  EXPECT_EQ(pixel_at(shot, 50, 40), white);
  // Blue at natural size: the two halves exactly where the picture has them.
  EXPECT_EQ(pixel_at(shot, 100, 10), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel_at(shot, 119, 39), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel_at(shot, 120, 10), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel_at(shot, 139, 39), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel_at(shot, 140, 10), white);
  // The 3-pixel rule: rows 89 to 91, from x 10 to 190.
  for (int y : {89, 90, 91}) {
    EXPECT_EQ(pixel_at(shot, 10, y), black);
    EXPECT_EQ(pixel_at(shot, 190, y), black);
  }
  EXPECT_EQ(pixel_at(shot, 100, 88), white);
  EXPECT_EQ(pixel_at(shot, 100, 92), white);
  // The heading: dark text somewhere inside its rectangle (10,60 100x17), none outside it.
  int dark_inside = 0, dark_below = 0;
  for (int y = 60; y < 77; ++y)
    for (int x = 10; x < 110; ++x)
      dark_inside += pixel_at(shot, x, y).r < 100;
  for (int x = 10; x < 110; ++x)
    dark_below += pixel_at(shot, x, 78).r < 100;
  EXPECT_GT(dark_inside, 50);
  EXPECT_EQ(dark_below, 0);
}

TEST_F(Controls, ResizingMovesNothingAndTheWindowMayBeSmallerThanItsContent) {
  Gtk::Widget& blue = form.picture("Blue");
  const Gtk::Allocation before = blue.get_allocation();
  const int resizes = form.resizes;

  form.window()->resize(400, 300);
  ASSERT_TRUE(pump_until([&] { return form.resizes == resizes + 1; }));
  EXPECT_FLOAT_EQ(form.scale_width(), 6000.0f);
  EXPECT_EQ(blue.get_allocation().get_x(), before.get_x());
  EXPECT_EQ(blue.get_allocation().get_y(), before.get_y());
  EXPECT_EQ(blue.get_allocation().get_width(), before.get_width());

  form.window()->resize(60, 40);
  ASSERT_TRUE(pump_until([&] { return form.resizes == resizes + 2; }));
  int w = 0, h = 0;
  form.window()->get_size(w, h);
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 40);
  EXPECT_FLOAT_EQ(form.scale_width(), 900.0f);
  EXPECT_EQ(blue.get_allocation().get_x(), before.get_x());
}

TEST_F(Controls, TheErrorMessageBoxBelongsToTheWindowWhoseHandlerFailed) {
  std::vector<testsupport::ShownError> shown;
  runtime.set_error_presenter(std::make_unique<testsupport::RecordingPresenter>(shown));
  const Gtk::Window* window = form.window();
  form.on_tick = [] { throw forms::RuntimeError::type_mismatch(); };
  form.timer("Tick").set_enabled(true);
  ASSERT_TRUE(pump_until([&] { return !shown.empty(); }));
  EXPECT_EQ(shown[0].number, 13);
  EXPECT_EQ(shown[0].parent, window);
  EXPECT_FALSE(form.loaded());  // and the application ended after it
}

TEST_F(Controls, TheRealMessageBoxIsTransientForItsParent) {
  // Answers the box as a user would, once it is on the screen, and notes whom it belongs to.
  const Gtk::Window* owner = nullptr;
  auto answer = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* w : Gtk::Window::list_toplevels())
          if (auto* box = dynamic_cast<Gtk::MessageDialog*>(w); box && box->get_mapped()) {
            owner = box->get_transient_for();
            box->response(Gtk::RESPONSE_OK);
            return false;
          }
        return true;
      },
      10);
  forms::MessageBoxPresenter().present("Probe", forms::RuntimeError::type_mismatch(),
                                       form.window());
  answer.disconnect();
  EXPECT_EQ(owner, form.window());
}

}  // namespace
