// The pages' web processes in WebKit's sandbox: namespaces of their own, and none of the
// listener's home folder in sight.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/web_player/page_server.h"
#include "tests/web_player/web_player_fixture.h"
#include "tests/web_player/web_processes.h"

namespace {

using testsupport::html_page;
using testsupport::namespace_of;
using testsupport::TestPlayerWindow;

// A file in the program's home folder, which no web process may see.
class HomeMarker {
 public:
  HomeMarker()
      : path_(std::filesystem::path(g_get_home_dir()) /
              (".sorvanti-marca-" + std::to_string(getpid()))) {
    std::ofstream(path_) << "del oyente";
  }
  ~HomeMarker() { std::filesystem::remove(path_); }
  HomeMarker(const HomeMarker&) = delete;
  HomeMarker& operator=(const HomeMarker&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What WebKit itself puts of a home folder into its sandbox, where they exist: font, theme and
// sound settings, the X authority file, and the user's cache folder. The program adds nothing.
bool webkit_binds(const std::string& name) {
  for (const char* bound : {".cache", ".config", ".local", ".Xauthority", ".pulse", ".asoundrc",
                            ".sndio", ".fontconfig", ".fonts.conf", ".fonts", ".themes", ".icons"})
    if (name == bound) return true;
  return false;
}

struct WebSandbox : testsupport::WebPlayerRuntime {
  testsupport::PageServer server;
};

TEST_F(WebSandbox, EveryWebProcessHasItsOwnNamespacesAndNoneOfTheListenersHome) {
  const HomeMarker marker;
  ASSERT_TRUE(std::filesystem::exists(marker.path()));
  server.add("/pagina", {.body = html_page("Aislada")});
  server.add("/otra", {.body = html_page("Otra aislada")});
  TestPlayerWindow first(runtime, server.url("/pagina"));
  TestPlayerWindow second(runtime, server.url("/otra"));
  first.show();
  second.show();
  ASSERT_TRUE(settles(first));
  ASSERT_TRUE(settles(second));
  EXPECT_EQ(first.caption(), "Aislada");
  EXPECT_EQ(second.caption(), "Otra aislada");

  const std::vector<int> pids = testsupport::web_process_ids();
  ASSERT_EQ(pids.size(), 2u);
  const int self = getpid();
  for (int pid : pids) {
    SCOPED_TRACE("web process " + std::to_string(pid));
    ASSERT_FALSE(namespace_of(pid, "mnt").empty());
    EXPECT_NE(namespace_of(pid, "mnt"), namespace_of(self, "mnt"));
    EXPECT_NE(namespace_of(pid, "pid"), namespace_of(self, "pid"));
    // Its own view of the files: the system's libraries are there, the marker is not.
    const std::filesystem::path root = "/proc/" + std::to_string(pid) + "/root";
    ASSERT_TRUE(std::filesystem::exists(root / "usr/lib"));
    EXPECT_FALSE(std::filesystem::exists(root / marker.path().relative_path()));
    const std::filesystem::path home = root / marker.path().parent_path().relative_path();
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(home, none)) {
      EXPECT_TRUE(webkit_binds(entry.path().filename())) << entry.path();
    }
  }
}

}  // namespace
