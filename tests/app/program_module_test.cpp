// Opening the program's modules: only from beside the program, and only one of the same build.
#include <vector>

#include <gtest/gtest.h>

#include "app/browser_module.h"
#include "app/engine_module.h"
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

TEST(ProgramModules, AreFoundBesideTheProgramOrNowhere) {
  for (const auto& [path, file] :
       {std::pair{app::browser_module_path(), "/libsorvanti-browser.so"},
        std::pair{app::engine_module_path(), "/libsorvanti-engine.so"}}) {
    EXPECT_TRUE(path.starts_with(std::string(SORVANTI_TEST_FOLDER) + "/")) << path;
    EXPECT_TRUE(path.ends_with(file)) << path;
  }
  // Not relative to the current folder, where any file of that name might lie.
  EXPECT_EQ(error_number([] { app::browser_module_path("/proc/self/no-such-link"); }), 339);
  EXPECT_EQ(error_number([] { app::engine_module_path("/proc/self/no-such-link"); }), 339);
}

TEST(BrowserModule, OpensOnlyAModuleOfTheProgramsOwnBuild) {
  EXPECT_EQ(app::open_browser_module(SORVANTI_MODULE_THIS_BUILD)({}), nullptr);
  for (const char* module : {SORVANTI_MODULE_OTHER_BUILD, SORVANTI_MODULE_NO_BUILD,
                             SORVANTI_MODULE_THIS_BUILD ".missing"})
    EXPECT_EQ(error_number([&] { app::open_browser_module(module); }), 339) << module;
}

// The engine module as built, opened as the program opens it: whatever it needs is in it or in
// the libraries it names, not in the program.
TEST(EngineModule, OpensAndMakesAWorkingEngine) {
  const player::EngineMaker make = app::open_engine_module(SORVANTI_ENGINE_MODULE);
  std::vector<player::PlayerEvent> events;
  auto engine = make([&events](const player::PlayerEvent& event) { events.push_back(event); });
  engine->handle(player::SetVolume{120});
  engine->load("http://127.0.0.1:9/stream");
  EXPECT_EQ(engine->state(), player::PlaybackState::Stopped);
  EXPECT_EQ(engine->volume(), 100);
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(std::holds_alternative<player::StateChanged>(events.back()));
}

}  // namespace
