// A system where WebKit's sandbox cannot start (here a bubblewrap that fails, first on the
// path, as on a system that forbids user namespaces): the web player windows refuse their
// pages and say so, no web process starts, and the main window and its player go on. A
// process of its own, as the program asks about the sandbox once per run.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/web_player/main_window_fixture.h"
#include "tests/web_player/page_server.h"
#include "tests/web_player/web_processes.h"
#include "web_player/browser/web_sandbox.h"
#include "web_player/window/navegador_design.h"

namespace {

using namespace std::chrono_literals;
using testsupport::html_page;
using testsupport::pump_until;
using testsupport::TestPlayerWindow;
using testsupport::web_processes;

// A bubblewrap that fails as one does where user namespaces are forbidden, first on the path.
class FailingBubblewrap {
 public:
  FailingBubblewrap()
      : folder_(std::filesystem::temp_directory_path() /
                ("sorvanti-bwrap-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    const auto script = folder_ / "bwrap";
    std::ofstream(script) << "#!/bin/sh\n"
                             "echo 'bwrap: No permissions to create new namespace' >&2\n"
                             "exit 1\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    g_setenv("PATH", (folder_.string() + ":" + g_getenv("PATH")).c_str(), TRUE);
  }
  ~FailingBubblewrap() { std::filesystem::remove_all(folder_); }
  FailingBubblewrap(const FailingBubblewrap&) = delete;
  FailingBubblewrap& operator=(const FailingBubblewrap&) = delete;

 private:
  std::filesystem::path folder_;
};

struct NoSandbox : testsupport::BesideMainWindow {
  FailingBubblewrap bubblewrap;
  testsupport::PageServer server;
};

TEST_F(NoSandbox, BothWindowsRefuseTheirPagesAndSaySoWhileTheMainWindowPlaysOn) {
  server.add("/pagina", {.body = html_page("Sin aislar")});
  const forms::FormDesign* designs[] = {&web_player::navegador_design(),
                                        &web_player::navegador1_design()};
  const std::pair<std::string, std::string> logos[] = {{"Image6", "http://localhost/popradio"},
                                                       {"Image3", "http://localhost/La100.mp3"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    TestPlayerWindow window(runtime, server.url("/pagina"), *designs[i]);
    window.show();
    ASSERT_TRUE(settles(window));
    EXPECT_EQ(window.caption(), web_player::kNoSandboxTitle);
    EXPECT_FALSE(browser(window).busy());
    // Nothing of the page was asked for, and no web process runs it unsandboxed.
    pump_until([] { return false; }, 500ms);
    EXPECT_EQ(server.requests("/pagina"), 0);
    EXPECT_EQ(web_processes(), 0);
    EXPECT_TRUE(click_plays(logos[i].first, logos[i].second));
    window.window()->close();
    ASSERT_TRUE(pump_until([&] { return !window.loaded(); }));
  }
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(ended_with.empty());
}

TEST_F(NoSandbox, PagesLoadUnsandboxedOnlyWhenWebKitsSandboxIsTurnedOffByName) {
  server.add("/pagina", {.body = html_page("Sin aislar")});
  g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
  TestPlayerWindow window(runtime, server.url("/pagina"));
  window.show();
  ASSERT_TRUE(settles(window));
  g_unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  EXPECT_EQ(window.caption(), "Sin aislar");
  EXPECT_EQ(server.requests("/pagina"), 1);
  window.window()->close();
  ASSERT_TRUE(pump_until([&] { return !window.loaded(); }));
  EXPECT_TRUE(pump_until([] { return web_processes() == 0; }, 10s));
}

}  // namespace
