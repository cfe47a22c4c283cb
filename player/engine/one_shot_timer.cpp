/*
 * Runs a callback once on the GLib main loop. start() replaces any pending timeout, and the
 * handler zeroes source_ before calling out, so pending() reads false inside the callback.
 */
#include "player/engine/one_shot_timer.h"

#include <utility>

namespace player {

void OneShotTimer::start(std::chrono::milliseconds delay, std::function<void()> callback) {
  cancel();
  callback_ = std::move(callback);
  source_ = g_timeout_add(static_cast<guint>(delay.count()), &OneShotTimer::on_timeout, this);
}

void OneShotTimer::cancel() {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
}

gboolean OneShotTimer::on_timeout(gpointer self) {
  auto* timer = static_cast<OneShotTimer*>(self);
  timer->source_ = 0;
  // Moved out first: the callback may start the timer again.
  auto callback = std::move(timer->callback_);
  callback();
  // GLib drops the source when G_SOURCE_REMOVE is returned, and source_ is already 0, so a later
  // cancel() will not remove it a second time.
  return G_SOURCE_REMOVE;
}

}  // namespace player
