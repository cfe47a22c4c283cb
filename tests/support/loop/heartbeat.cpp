/*
 * Measures main-loop stalls: a 10 ms GLib timeout widens longest_ by each gap since last_ on every
 * tick. restart clears both, and longest_gap also counts the gap still open since the last tick.
 */
#include "tests/support/loop/heartbeat.h"

#include <glib.h>

#include <algorithm>

namespace testsupport {

Heartbeat::Heartbeat() {
  source_ = g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Heartbeat*>(data);
        const auto now = Clock::now();
        // Example: ticks at 0, 10 and 250 ms leave longest_ at 240 ms.
        self->longest_ = std::max(self->longest_, now - self->last_);
        self->last_ = now;
        return G_SOURCE_CONTINUE;
      },
      this);
}

Heartbeat::~Heartbeat() {
  g_source_remove(source_);
}

void Heartbeat::restart() {
  last_ = Clock::now();
  longest_ = {};
}

std::chrono::milliseconds Heartbeat::longest_gap() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::max(longest_, Clock::now() - last_));
}

}  // namespace testsupport
