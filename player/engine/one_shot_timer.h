#pragma once

#include <chrono>
#include <functional>

#include <glib.h>

namespace player {

// A callback run once on the GLib main loop after a delay. Starting it again or dropping it
// cancels what was pending, so a callback never runs for an owner that is gone.
class OneShotTimer {
 public:
  OneShotTimer() = default;
  ~OneShotTimer() { cancel(); }
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  void start(std::chrono::milliseconds delay, std::function<void()> callback);
  void cancel();
  bool pending() const { return source_ != 0; }

 private:
  static gboolean on_timeout(gpointer self);

  guint source_ = 0;
  std::function<void()> callback_;
};

}  // namespace player
