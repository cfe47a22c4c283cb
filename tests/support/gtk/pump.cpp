#include "tests/support/gtk/pump.h"

#include <glibmm/main.h>

namespace test_gtk {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  auto context = Glib::MainContext::get_default();
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    // A short timer keeps the blocking iteration from outliving the deadline.
    auto wake = Glib::signal_timeout().connect([] { return true; }, 10);
    context->iteration(true);
    wake.disconnect();
  }
  return true;
}

void pump_pending() {
  auto context = Glib::MainContext::get_default();
  // Bounded so that a source that is always ready cannot hold the test forever.
  for (int i = 0; i < 10000 && context->pending(); ++i)
    context->iteration(false);
}

}  // namespace test_gtk
