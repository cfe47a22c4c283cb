/*
 * Runs a whole application built from two probe designs on its own main loop and checks how the
 * run ends. A Script drives each test from inside app.run(): its timeout polls the current step
 * every 10 ms and moves on only when that step returns true, so steps wait on the loop instead of
 * blocking it. The tests check a clean status once both windows have closed in either order, a
 * failing status after one message box when a handler throws, and an immediate failing end for an
 * unknown start-up name.
 */
#include <gtest/gtest.h>

#include <glibmm/main.h>

#include "forms/application.h"
#include "tests/forms/probe_form.h"
#include "tests/support/forms/recording_presenter.h"

namespace {

using probe::ProbeForm;

// A separate type with the same design, so the runtime keeps its own default instance, apart from
// ProbeForm's.
class SecondForm : public ProbeForm {
 public:
  using ProbeForm::ProbeForm;
};

// The start-up name "First" picks the ProbeForm entry, which the first script step waits for.
forms::ProjectSettings settings() {
  return {
      .name = "Probe",
      .description = {},
      .title = "Probe",
      .startup_form = "First",
      .forms = {forms::form_entry<ProbeForm>("First"), forms::form_entry<SecondForm>("Second")}};
}

// Steps a script on the running application's main loop: a step returns whether it is done.
// Bounded: after 500 polls it ends the application with status 99. Stops with its owner.
class Script {
 public:
  Script(forms::Runtime& runtime, std::vector<std::function<bool()>> steps)
      : steps_(std::move(steps)) {
    poll_ = Glib::signal_timeout().connect(
        [this, &runtime] {
          // Returning false removes the timeout, so a finished script is polled no more.
          if (next_ == steps_.size()) return false;
          // At 10 ms a poll, 500 polls is about 5 s; ending with 99 makes app.run() return
          // non-zero, so a stuck step fails the test instead of hanging it.
          if (++polls_ > 500) {
            runtime.end(99);
            return false;
          }
          // A step that returns false is simply tried again on the next poll.
          if (steps_[next_]()) ++next_;
          return true;
        },
        10);
  }
  // The timeout's lambda captures this, so it must not outlive the Script.
  ~Script() { poll_.disconnect(); }
  bool done() const { return next_ == steps_.size(); }

 private:
  std::vector<std::function<bool()>> steps_;
  std::size_t next_ = 0;
  int polls_ = 0;
  sigc::connection poll_;
};

TEST(Lifetime, RunsUntilTheLastWindowClosesWhicheverClosedFirst) {
  forms::Application app(settings());
  forms::Runtime& rt = app.runtime();
  bool first_closed_while_second_open = false;
  Script script(
      rt, {
              [&] {
                return rt.has_default_instance<ProbeForm>() &&
                       rt.default_instance<ProbeForm>().loaded();
              },
              [&] {
                // Called through raise, so the show runs under the runtime's event error handling.
                rt.raise([&] { rt.default_instance<SecondForm>().show(); });
                return true;
              },
              [&] {
                rt.default_instance<ProbeForm>().window()->close();  // the start-up window first
                return true;
              },
              [&] {
                first_closed_while_second_open = !rt.default_instance<ProbeForm>().loaded() &&
                                                 rt.default_instance<SecondForm>().loaded();
                return true;
              },
              [&] {
                rt.default_instance<SecondForm>().window()->close();
                return true;
              },
          });
  // A status of 0 shows the run went on after the start-up window closed and ended only with the
  // second.
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(first_closed_while_second_open);
  EXPECT_EQ(rt.default_instance<ProbeForm>().loads, 1);
  EXPECT_EQ(rt.default_instance<SecondForm>().loads, 1);
}

TEST(Lifetime, AnErrorLeavingAnEventHandlerEndsTheApplicationAfterTheMessageBox) {
  forms::Application app(settings());
  forms::Runtime& rt = app.runtime();
  std::vector<testsupport::ShownError> shown;
  rt.set_error_presenter(std::make_unique<testsupport::RecordingPresenter>(shown));
  Script script(rt, {
                        [&] {
                          return rt.has_default_instance<ProbeForm>() &&
                                 rt.default_instance<ProbeForm>().loaded();
                        },
                        [&] {
                          ProbeForm& form = rt.default_instance<ProbeForm>();
                          form.on_tick = [] { throw forms::RuntimeError::type_mismatch(); };
                          form.timer("Tick").set_enabled(true);
                          return true;
                        },
                        [] { return false; },  // the tick's error ends the run
                    });
  EXPECT_NE(app.run(), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].number, 13);
  EXPECT_FALSE(rt.default_instance<ProbeForm>().loaded());
  // One tick only: its error ended the run before a second could fire.
  EXPECT_EQ(rt.default_instance<ProbeForm>().ticks, 1);
}

TEST(Lifetime, AStartUpWindowThatIsNoDesignEndsAtOnceWithAMessage) {
  forms::ProjectSettings project = settings();
  project.startup_form = "Nowhere";
  forms::Application app(std::move(project));
  testing::internal::CaptureStderr();
  const int status = app.run();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_NE(said.find("\"Nowhere\""), std::string::npos) << said;
  // Nothing was loaded before the run ended.
  EXPECT_TRUE(app.runtime().loaded_forms().empty());
}

}  // namespace
