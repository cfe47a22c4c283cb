#include "web_player/browser/web_sandbox.h"

#include <csignal>

#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/glib_handles.h"

namespace web_player {
namespace {

// WebKit runs these from where Debian puts them, whatever the path says.
constexpr const char* kWebKitBubblewrap = "/usr/bin/bwrap";
constexpr const char* kWebKitDBusProxy = "/usr/bin/xdg-dbus-proxy";

// A bubblewrap that works answers in a few milliseconds; one that hangs is not waited for.
constexpr gint64 kTryLimitUs = 3 * G_USEC_PER_SEC;

bool executable(const char* path) {
  return g_file_test(path, G_FILE_TEST_IS_EXECUTABLE);
}

// True if the child ended by itself with status 0 within the limit; one that outlives it is
// killed.
bool ends_well(GPid child) {
  const gint64 deadline = g_get_monotonic_time() + kTryLimitUs;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    if (g_get_monotonic_time() > deadline) break;
    g_usleep(2000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

// bubblewrap as the path finds it, making every namespace a web process gets (and a user
// namespace where it is not run as root), around a program that does nothing.
bool bubblewrap_runs() {
  const char* argv[] = {"bwrap",
                        "--unshare-all",
                        "--die-with-parent",
                        "--ro-bind",
                        "/",
                        "/",
                        "--proc",
                        "/proc",
                        "--dev",
                        "/dev",
                        "true",
                        nullptr};
  GPid child = 0;
  GError* raw_error = nullptr;
  const bool spawned = g_spawn_async(
      nullptr, const_cast<char**>(argv), nullptr,
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                               G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
      nullptr, nullptr, &child, &raw_error);
  base::GErrorPtr error(raw_error);
  if (!spawned) {
    g_warning("No sandbox for web pages: bubblewrap cannot be run: %s", error->message);
    return false;
  }
  if (!ends_well(child)) {
    g_warning("No sandbox for web pages: bubblewrap cannot make its namespaces here");
    return false;
  }
  return true;
}

// A sandboxed page has no network of its own: it reaches a local X display only through the
// display's socket file, which WebKit lets in. A display without one (or whose server is gone)
// leaves the page's process unable to start, and WebKit ends the whole program when a sandboxed
// process dies that early.
bool display_reachable() {
  const char* display = g_getenv("DISPLAY");
  if (display == nullptr || display[0] != ':' || !g_ascii_isdigit(display[1])) return true;
  std::string number(display + 1);
  number = number.substr(0, number.find_first_not_of("0123456789"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = "/tmp/.X11-unix/X" + number;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return false;
  const bool reached =
      connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(socket_fd);
  if (!reached)
    g_warning("No sandbox for web pages: the display has no socket file at %s", path.c_str());
  return reached;
}

bool try_sandbox() {
  if (!executable(kWebKitBubblewrap) || !executable(kWebKitDBusProxy)) {
    g_warning("No sandbox for web pages: %s or %s is missing", kWebKitBubblewrap, kWebKitDBusProxy);
    return false;
  }
  return display_reachable() && bubblewrap_runs();
}

}  // namespace

bool web_sandbox_can_start() {
  static const bool can = try_sandbox();
  return can;
}

bool web_pages_allowed() {
  return web_sandbox_can_start() ||
         g_strcmp0(g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"), "1") == 0;
}

}  // namespace web_player
