// Opening the browser module: only from beside the program, and only one of the same build.
#include "app/browser_module.h"

#include <gtest/gtest.h>

#include "forms/runtime_error.h"

namespace {

int error_number(const std::function<void()>& call) {
  try {
    call();
  } catch (const forms::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(BrowserModule, IsFoundBesideTheProgramOrNowhere) {
  const std::string path = app::browser_module_path();
  EXPECT_TRUE(path.starts_with(std::string(SORVANTI_TEST_FOLDER) + "/")) << path;
  EXPECT_TRUE(path.ends_with("/libsorvanti-browser.so")) << path;
  // Not relative to the current folder, where any file of that name might lie.
  EXPECT_EQ(error_number([] { app::browser_module_path("/proc/self/no-such-link"); }), 339);
}

TEST(BrowserModule, OpensOnlyAModuleOfTheProgramsOwnBuild) {
  EXPECT_EQ(app::open_browser_module(SORVANTI_MODULE_THIS_BUILD)({}), nullptr);
  for (const char* module : {SORVANTI_MODULE_OTHER_BUILD, SORVANTI_MODULE_NO_BUILD,
                             SORVANTI_MODULE_THIS_BUILD ".missing"})
    EXPECT_EQ(error_number([&] { app::open_browser_module(module); }), 339) << module;
}

}  // namespace
