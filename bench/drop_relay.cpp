/*
 * Runs the tests' TCP relay as a process driven by stdin lines. Each recognised line makes one
 * fault on the relay and then prints "done", and any other line is ignored without an answer. The
 * GLib main loop runs until the stdin reader's end callback quits it.
 */
#include "drop_relay.h"

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "stdin_lines.h"
#include "tests/support/servers/tcp_proxy.h"

namespace bench {
namespace {

struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

}  // namespace

int run_drop_relay(int upstream_port) {
  testsupport::TcpProxy relay(upstream_port);
  std::unique_ptr<GMainLoop, MainLoopUnref> loop(g_main_loop_new(nullptr, FALSE));
  StdinLines commands(
      [&relay](const std::string& line) {
        // Parses the milliseconds after the command word: "stall 250" gives length(6) = 250 ms.
        // std::stoi throws if no number follows.
        auto length = [&line](std::size_t skip) {
          return std::chrono::milliseconds(std::stoi(line.substr(skip)));
        };
        if (line == "reset")
          relay.reset_all();
        else if (line.starts_with("stall "))
          relay.stall(length(6));
        else if (line.starts_with("outage "))
          relay.outage(length(7));
        else
          return;
        // This is reached only after a fault was made. The flush lets the reader see each answer
        // at once instead of when stdio's buffer fills.
        std::printf("done\n");
        std::fflush(stdout);
      },
      [&loop] { g_main_loop_quit(loop.get()); });
  // The relay chose its port when it was constructed, so the port it prints can be connected to at
  // once.
  std::printf("ready %d\n", relay.port());
  std::fflush(stdout);
  g_main_loop_run(loop.get());
  return 0;
}

}  // namespace bench
