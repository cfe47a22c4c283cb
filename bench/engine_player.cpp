/*
 * Runs our engine in a bare process under a GLib main loop. The bench's stage and buffer-level
 * watchers are installed on GStreamer before the engine is built. Commands arrive as stdin lines
 * and are applied from the loop. The moment of each open and each state change reported by the
 * engine's event callback go to stdout with monotonic nanoseconds. Each line is flushed so a
 * reader sees it immediately.
 */
#include "engine_player.h"

#include <gst/gst.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "buffer_level.h"
#include "player/engine/engine.h"
#include "stage_marks.h"
#include "stdin_lines.h"

namespace bench {
namespace {

// Spells each PlaybackState for the "state NAME NS" lines. "?" is returned only for a value
// outside the listed enumerators.
const char* name_of(player::PlaybackState state) {
  using player::PlaybackState;
  switch (state) {
    case PlaybackState::Idle:
      return "Idle";
    case PlaybackState::Connecting:
      return "Connecting";
    case PlaybackState::Buffering:
      return "Buffering";
    case PlaybackState::Playing:
      return "Playing";
    case PlaybackState::Paused:
      return "Paused";
    case PlaybackState::Stopped:
      return "Stopped";
    case PlaybackState::Reconnecting:
      return "Reconnecting";
    case PlaybackState::Failed:
      return "Failed";
  }
  return "?";
}

// Nanoseconds since steady_clock's epoch, the same clock as bench::Clock. The benchmark turns
// these numbers back into Clock time points.
long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Puts an address into the engine and says when, for the stage marks that follow.
void open_timed(player::Engine& engine, const std::string& uri) {
  // Marks are cleared before the "put" time is printed, so every mark printed afterwards belongs
  // to this open.
  reset_stage_marks();
  std::printf("put %lld\n", now_ns());
  std::fflush(stdout);
  engine.open(uri);
}

struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

}  // namespace

int run_engine_player(const std::string& uri) {
  // GStreamer is initialised before the watchers hook into it and before the engine builds any
  // pipeline.
  gst_init(nullptr, nullptr);
  watch_stages();
  watch_buffer_level();
  std::unique_ptr<GMainLoop, MainLoopUnref> loop(g_main_loop_new(nullptr, FALSE));
  player::Engine engine([](const player::PlayerEvent& event) {
    if (const auto* changed = std::get_if<player::StateChanged>(&event)) {
      std::printf("state %s %lld\n", name_of(changed->state), now_ns());
      std::fflush(stdout);
    }
  });
  StdinLines commands(
      [&engine](const std::string& line) {
        // These are separate ifs, not else-ifs, but no line can match two of them. Any other line
        // does nothing.
        if (line.starts_with("open ")) open_timed(engine, line.substr(5));
        if (line == "stop") engine.handle(player::Stop{});
        if (line == "level") print_buffer_level();
      },
      [&loop] { g_main_loop_quit(loop.get()); });
  // An address given on the command line is opened before the loop runs, and it is timed like an
  // "open" read from stdin.
  if (!uri.empty()) open_timed(engine, uri);
  g_main_loop_run(loop.get());
  return 0;
}

}  // namespace bench
