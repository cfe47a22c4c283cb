// The window's handlers and their error modes, with a browser that the test drives: what the
// real one cannot be made to do on cue (be idle at the first tick, fail a call).
#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include "forms/runtime_error.h"
#include "tests/web_player/web_player_fixture.h"

namespace {

using testsupport::pump_until;
using testsupport::TestPlayerWindow;

// Answers three dispatch ids: Navigate records its first argument as the address, Busy counts the
// read and returns the busy flag, and LocationName returns a fixed name. Each of these throws
// component_failed while its flag is set. Any other id throws member_not_supported.
class FakeBrowser : public forms::HostedComponent {
 public:
  Gtk::Widget& widget() override { return box_; }
  forms::Variant invoke(forms::DispId id, forms::CallKind,
                        std::span<const forms::Variant> args) override {
    switch (id) {
      case web_player::kDispIdNavigate:
        if (navigate_fails) throw forms::RuntimeError::component_failed("no network");
        // Reads args[0], so Navigate must be invoked with at least one argument.
        navigated.push_back(args[0].to_string());
        return {};
      case web_player::kDispIdBusy:
        // Counted before the failure check, so a failing read is counted too.
        ++busy_reads;
        if (busy_fails) throw forms::RuntimeError::component_failed("gone");
        return forms::Variant(busy);
      case web_player::kDispIdLocationName:
        if (name_fails) throw forms::RuntimeError::component_failed("gone");
        return forms::Variant(std::string("Ya cargada"));
    }
    throw forms::RuntimeError::member_not_supported();
  }
  // Raises DownloadComplete directly from the test. The window's handler has therefore run by the
  // time this returns, which the caption checks straight after it rely on.
  void complete() { raise_event(web_player::kEventDownloadComplete); }

  // Public so a test can change the fake's behaviour while the window runs.
  bool busy = false, navigate_fails = false, name_fails = false, busy_fails = false;
  int busy_reads = 0;
  std::vector<std::string> navigated;

 private:
  Gtk::Box box_;
};

struct HandlerModes : testsupport::WebPlayerRuntime {
  HandlerModes() {
    // The factory reads next_busy and next_navigate_fails when the runtime creates the browser, so
    // a test sets them before constructing its window. browser then points at that instance, whose
    // ownership passes to the runtime through the returned pointer.
    runtime.register_component(web_player::kBrowserProgId, [this](std::span<const std::uint8_t>) {
      auto fake = std::make_unique<FakeBrowser>();
      fake->busy = next_busy;
      fake->navigate_fails = next_navigate_fails;
      browser = fake.get();
      return fake;
    });
  }
  bool next_busy = false, next_navigate_fails = false;
  FakeBrowser* browser = nullptr;
};

// The browser is idle from the start. The first tick therefore reads Busy once, sets the caption
// to the location name and disables the timer. A count of one read shows that no second tick ran.
TEST_F(HandlerModes, IdleAtTheFirstTickTheCaptionGoesStraightToTheNameAndPollingStops) {
  TestPlayerWindow window(runtime, "http://radio.invalid/");
  window.show();
  EXPECT_EQ(browser->navigated, std::vector<std::string>{"http://radio.invalid/"});
  ASSERT_TRUE(pump_until([&] { return !window.timer("timTimer").enabled(); }));
  EXPECT_EQ(window.caption(), "Ya cargada");
  EXPECT_EQ(browser->busy_reads, 1);
}

// Navigate throws inside the load handler. It is passed over: no error is reported and the program
// does not end. The rest of load still runs: the window shows, the address is kept, and the timer
// later finds the browser idle.
TEST_F(HandlerModes, AFailingNavigateInLoadIsPassedOverAndTheRestRuns) {
  next_navigate_fails = true;
  TestPlayerWindow window(runtime, "http://radio.invalid/");
  window.show();
  ASSERT_TRUE(window.loaded());
  EXPECT_TRUE(window.window()->get_visible());
  EXPECT_EQ(window.StartingAddress, "http://radio.invalid/");
  ASSERT_TRUE(pump_until([&] { return window.caption() == "Ya cargada"; }));
  EXPECT_FALSE(window.timer("timTimer").enabled());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(ended_with.empty());
}

// While busy, each tick shows the working caption. DownloadComplete replaces it with the name at
// once, and the next busy tick puts the working caption back. Once busy clears, a tick settles the
// name and stops the timer.
TEST_F(HandlerModes, DownloadCompleteWhilePollingShowsTheNameUntilTheNextBusyTick) {
  next_busy = true;
  TestPlayerWindow window(runtime, "http://radio.invalid/");
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.caption() == "Trabajando..."; }));
  browser->complete();
  EXPECT_EQ(window.caption(), "Ya cargada");
  ASSERT_TRUE(pump_until([&] { return window.caption() == "Trabajando..."; }));

  browser->name_fails = true;
  browser->complete();  // resume-next: the failing step is skipped, nothing else happens
  EXPECT_TRUE(errors.empty());
  browser->name_fails = false;

  browser->busy = false;
  ASSERT_TRUE(pump_until([&] { return !window.timer("timTimer").enabled(); }));
  EXPECT_EQ(window.caption(), "Ya cargada");
}

// A throwing Busy read in the tick is not passed over. Exactly one error with the expected number
// is reported, parented to the ticking window, and the program then ends with a nonzero code.
TEST_F(HandlerModes, AFailingTickEndsTheProgramAfterTheMessageBox) {
  next_busy = true;
  TestPlayerWindow window(runtime, "http://radio.invalid/");
  window.show();
  // Kept before the failure, because the error's parent is compared with this pointer after the
  // program has ended.
  const Gtk::Window* shown = window.window();
  browser->busy_fails = true;
  ASSERT_TRUE(pump_until([&] { return !ended_with.empty(); }));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].number, -2147467259);
  EXPECT_EQ(errors[0].parent, shown);  // the box belongs to the window whose tick failed
  EXPECT_NE(ended_with.front(), 0);
}

}  // namespace
