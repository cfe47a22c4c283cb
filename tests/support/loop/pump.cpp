#include "tests/support/loop/pump.h"

#include <glib.h>

namespace testsupport {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  // A tick that keeps the blocking iteration from sleeping past our next look at `done`.
  const guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool result = done();
  while (!result && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, TRUE);
    result = done();
  }
  g_source_remove(tick);
  return result;
}

void pump_pending() {
  // Bounded so that a source that is always ready cannot hold the test forever.
  for (int i = 0; i < 10000 && g_main_context_pending(nullptr); ++i)
    g_main_context_iteration(nullptr, FALSE);
}

}  // namespace testsupport
