#include <gtest/gtest.h>

#include "forms/runtime_error.h"
#include "tests/forms/probe_form.h"
#include "tests/support/loop/pump.h"

namespace {

using probe::ProbeForm;
using testsupport::pump_until;

struct Lifecycle : testing::Test {
  Lifecycle() {
    probe::register_thing(runtime, alive);
    runtime.set_picture_loader(probe::load_picture);
  }
  int alive = 0;
  forms::Runtime runtime;
};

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

}  // namespace
