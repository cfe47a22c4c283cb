#include "engine_player.h"

#include <glib-unix.h>
#include <gst/gst.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "player/engine/engine.h"
#include "stage_marks.h"

namespace bench {
namespace {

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

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Puts an address into the engine and says when, for the stage marks that follow.
void open_timed(player::Engine& engine, const std::string& uri) {
  reset_stage_marks();
  std::printf("put %lld\n", now_ns());
  std::fflush(stdout);
  engine.open(uri);
}

struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

// Reads command lines from stdin on the main loop.
struct CommandReader {
  player::Engine* engine;
  GMainLoop* loop;
  std::string pending;

  static gboolean on_input(int fd, GIOCondition, gpointer data) {
    auto* self = static_cast<CommandReader*>(data);
    char buf[4096];
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got <= 0) {
      g_main_loop_quit(self->loop);
      return G_SOURCE_REMOVE;
    }
    self->pending.append(buf, static_cast<size_t>(got));
    for (auto nl = self->pending.find('\n'); nl != std::string::npos;
         nl = self->pending.find('\n')) {
      const std::string line = self->pending.substr(0, nl);
      self->pending.erase(0, nl + 1);
      if (line.starts_with("open ")) open_timed(*self->engine, line.substr(5));
      if (line == "stop") self->engine->handle(player::Stop{});
    }
    return G_SOURCE_CONTINUE;
  }
};

}  // namespace

int run_engine_player(const std::string& uri) {
  gst_init(nullptr, nullptr);
  watch_stages();
  std::unique_ptr<GMainLoop, MainLoopUnref> loop(g_main_loop_new(nullptr, FALSE));
  player::Engine engine([](const player::PlayerEvent& event) {
    if (const auto* changed = std::get_if<player::StateChanged>(&event)) {
      std::printf("state %s %lld\n", name_of(changed->state), now_ns());
      std::fflush(stdout);
    }
  });
  CommandReader reader{&engine, loop.get(), {}};
  const guint watch = g_unix_fd_add(STDIN_FILENO, G_IO_IN, &CommandReader::on_input, &reader);
  if (!uri.empty()) open_timed(engine, uri);
  g_main_loop_run(loop.get());
  if (g_main_context_find_source_by_id(nullptr, watch) != nullptr) g_source_remove(watch);
  return 0;
}

}  // namespace bench
