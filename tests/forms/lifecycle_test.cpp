#include <gtest/gtest.h>

#include <glib-object.h>

#include "forms/runtime_error.h"
#include "tests/forms/probe_form.h"
#include "tests/support/loop/pump.h"

namespace {

using probe::ProbeForm;
using testsupport::pump_until;

struct Lifecycle : testing::Test, probe::ProbeRuntime {};

TEST_F(Lifecycle, DefaultInstanceIsEmptyUntilFirstUseAndThenAlwaysTheSame) {
  EXPECT_FALSE(runtime.has_default_instance<ProbeForm>());
  ProbeForm& form = runtime.default_instance<ProbeForm>();
  EXPECT_TRUE(runtime.has_default_instance<ProbeForm>());
  EXPECT_FALSE(form.loaded());  // creating the object does not load its window
  EXPECT_EQ(&runtime.default_instance<ProbeForm>(), &form);
}

TEST_F(Lifecycle, ShowLoadsOnceBringsForwardAndLoadsAgainAfterClose) {
  ProbeForm& form = runtime.default_instance<ProbeForm>();

  form.show();
  EXPECT_EQ(form.loads, 1);
  EXPECT_FALSE(form.visible_during_load);  // Load runs to its end before the window shows
  ASSERT_TRUE(form.loaded());
  EXPECT_TRUE(form.window()->get_visible());
  EXPECT_EQ(form.resizes, 1);  // first shown
  EXPECT_EQ(alive, 1);
  ASSERT_TRUE(pump_until([&] { return form.window()->get_mapped(); }));

  form.set_caption("Trabajando...");
  form.show();  // loaded: only brought forward
  EXPECT_EQ(form.loads, 1);
  EXPECT_EQ(form.window()->get_title(), "Trabajando...");

  form.window()->close();  // as the close button does
  ASSERT_TRUE(pump_until([&] { return !form.loaded() && alive == 0; }));
  EXPECT_EQ(form.window(), nullptr);
  EXPECT_EQ(&runtime.default_instance<ProbeForm>(), &form);  // the object stays

  form.show();
  EXPECT_EQ(form.loads, 2);
  EXPECT_EQ(form.resizes, 2);
  EXPECT_EQ(form.caption(), "Probe");  // a new load starts from the design again
  EXPECT_EQ(form.window()->get_title(), "Probe");
  EXPECT_EQ(alive, 1);
}

TEST_F(Lifecycle, ClosingFreesTheComponentsAtOnceEvenWhileTheLoopIsNeverIdle) {
  ProbeForm& form = runtime.default_instance<ProbeForm>();
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.window()->get_mapped(); }));
  // Always something to do, as with a page that loads itself afresh in a loop.
  const guint busy = g_idle_add_full(
      G_PRIORITY_DEFAULT, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  form.window()->close();
  EXPECT_TRUE(pump_until([&] { return alive == 0; }, std::chrono::seconds(1)));
  g_source_remove(busy);
}

TEST_F(Lifecycle, ShowInsideLoadShowsAtOnceAndRaisesResize) {
  ProbeForm& form = runtime.default_instance<ProbeForm>();
  bool visible_after_inner_show = false;
  int resizes_after_inner_show = 0;
  form.on_load_extra = [&] {
    form.show();
    visible_after_inner_show = form.window()->get_visible();
    resizes_after_inner_show = form.resizes;
    form.set_focus();
  };
  form.show();
  EXPECT_TRUE(visible_after_inner_show);
  EXPECT_EQ(resizes_after_inner_show, 1);
  EXPECT_EQ(form.loads, 1);
  EXPECT_EQ(form.resizes, 1);
}

TEST_F(Lifecycle, SetFocusOnAHiddenWindowIsAnError) {
  ProbeForm& form = runtime.default_instance<ProbeForm>();
  EXPECT_THROW(form.set_focus(), forms::RuntimeError);
  int number = 0;
  form.on_load_extra = [&] {
    try {
      form.set_focus();  // loaded but not yet shown
    } catch (const forms::RuntimeError& e) {
      number = e.number();
    }
  };
  form.show();
  EXPECT_EQ(number, 5);
}

TEST_F(Lifecycle, ElementsAreReachableOnlyWhileLoaded) {
  ProbeForm& form = runtime.default_instance<ProbeForm>();
  EXPECT_THROW(form.timer("Tick"), forms::RuntimeError);
  form.show();
  EXPECT_EQ(form.timer("Tick").interval(), 5);
  EXPECT_FALSE(form.timer("Tick").enabled());
  EXPECT_THROW(form.timer("Red"), std::logic_error);  // a picture is no timer
}

TEST_F(Lifecycle, ClientWidthAndResizeMeasureTheClientAreaNotTheWholeWindow) {
  // A window that puts a frame of its own around the client area, as a decoration would.
  ProbeForm& form = runtime.default_instance<ProbeForm>();
  form.on_load_extra = [&] { form.window()->set_border_width(10); };
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.window()->get_mapped(); }));
  // The window keeps its 200 px; inside the frame the client area has 180.
  ASSERT_EQ(form.window()->get_child()->get_allocated_width(), 180);
  EXPECT_FLOAT_EQ(form.scale_width(), 2700.0f);
  // The first size measured is the client area's too: laying it out raises no second Resize.
  EXPECT_FALSE(pump_until([&] { return form.resizes > 1; }, std::chrono::milliseconds(100)));

  form.window()->resize(420, 320);  // a client area of 400 x 300
  ASSERT_TRUE(pump_until([&] { return form.resizes == 2; }));
  EXPECT_FLOAT_EQ(form.scale_width(), 6000.0f);
}

// Tab stops in an order that is neither the design's nor the one their places suggest.
TEST_F(Lifecycle, FocusVisitsTheHostedComponentsInTabOrder) {
  probe::register_thing(runtime, others, "Test.Other");
  ProbeForm& form = runtime.default_instance<ProbeForm>();
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.window()->get_mapped(); }));
  Gtk::Window& window = *form.window();
  Gtk::Widget& thing = form.thing().area;
  Gtk::Widget& other = static_cast<probe::Thing&>(*form.hosted("Other").component()).area;

  window.set_focus(thing);
  form.set_focus();
  EXPECT_EQ(window.get_focus(), &other);  // the first stop, whatever had the focus before

  // As the Tab key does: on to Thing (the heading between them takes no focus), then round.
  const auto tab = [&](GtkDirectionType direction) {
    g_signal_emit_by_name(window.gobj(), "move-focus", direction);
    return window.get_focus();
  };
  EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), &thing);
  EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), &other);
  EXPECT_EQ(tab(GTK_DIR_TAB_BACKWARD), &thing);
}

TEST(Focus, SetFocusOnAWindowWithoutTabStopsOnlyActivatesIt) {
  forms::Runtime runtime;  // no components: every hosted place stays empty
  ProbeForm& form = runtime.default_instance<ProbeForm>();
  form.show();
  form.set_focus();
  EXPECT_EQ(form.window()->get_focus(), nullptr);
}

}  // namespace
