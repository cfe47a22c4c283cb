#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/message_box_presenter.h"
#include "forms/resume_next.h"
#include "forms/runtime.h"
#include "tests/support/forms/recording_presenter.h"

namespace {

using forms::RuntimeError;

struct ErrorModes : testing::Test {
  ErrorModes() {
    runtime.set_title("Sorvanti");
    runtime.set_error_presenter(std::make_unique<testsupport::RecordingPresenter>(shown));
    runtime.set_end_handler([this](int status) { ended_with.push_back(status); });
  }
  std::vector<testsupport::ShownError> shown;
  std::vector<int> ended_with;
  forms::Runtime runtime;
};

TEST_F(ErrorModes, DefaultModeErrorShowsTheBoxThenEndsTheApplication) {
  bool after = false;
  runtime.raise([&] {
    throw RuntimeError::object_required();
    after = true;
  });
  EXPECT_FALSE(after);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Sorvanti");
  EXPECT_EQ(shown[0].number, 424);
  EXPECT_EQ(shown[0].description, "Se requiere un objeto");
  EXPECT_EQ(shown[0].parent, nullptr);  // no window's handler: the box stands alone
  EXPECT_EQ(ended_with, std::vector<int>{1});
  EXPECT_NE(runtime.exit_status(), 0);

  // Once ending, no later event reaches its handler.
  bool delivered = false;
  runtime.raise([&] { delivered = true; });
  EXPECT_FALSE(delivered);
}

TEST_F(ErrorModes, ResumeNextSkipsExactlyTheFailingSteps) {
  std::vector<int> ran;
  runtime.raise([&] {
    forms::resume_next({
        [&] { ran.push_back(1); },
        [&] { throw RuntimeError::member_not_supported(); },
        [&] {
          ran.push_back(3);
          throw RuntimeError::type_mismatch();
          ran.push_back(33);  // the rest of a failing step is abandoned
        },
        [&] { ran.push_back(4); },
    });
  });
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(ended_with.empty());
}

TEST_F(ErrorModes, ErrorOfACalledHandlerReturnsToItsCallerWhoseModeApplies) {
  // A default-mode handler (like Resize) called from a resume-next one (like Load): the
  // caller passes over the step; raised by the runtime inside a handler (Load inside Show),
  // the error likewise goes to that handler.
  auto failing_resize = [] { throw RuntimeError::invalid_argument(); };
  std::vector<std::string> ran;
  runtime.raise([&] {
    forms::resume_next({
        [&] { runtime.raise(failing_resize); },
        [&] { failing_resize(); },
        [&] { ran.push_back("focus"); },
    });
  });
  EXPECT_EQ(ran, std::vector<std::string>{"focus"});
  EXPECT_TRUE(shown.empty());

  // The same called handler under a default-mode caller ends the application, once.
  runtime.raise([&] {
    runtime.raise(failing_resize);
    ran.push_back("after");
  });
  EXPECT_EQ(ran, std::vector<std::string>{"focus"});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].number, 5);
  EXPECT_EQ(ended_with, std::vector<int>{1});
}

TEST_F(ErrorModes, AFaultOtherThanARuntimeErrorAlsoEndsTheApplication) {
  runtime.raise([] { throw std::out_of_range("index"); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].number, 51);
  EXPECT_EQ(ended_with, std::vector<int>{1});
}

TEST(MessageBox, GivesNumberAndDescriptionInTheRuntimesLanguage) {
  const auto e = RuntimeError::type_mismatch();
  EXPECT_EQ(forms::MessageBoxPresenter::message(e, true),
            "Se ha producido el error '13' en tiempo de ejecución:\n\nNo coinciden los tipos");
  EXPECT_EQ(forms::MessageBoxPresenter::message(e, false), "Run-time error '13':\n\nType mismatch");
}

}  // namespace
