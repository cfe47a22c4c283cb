#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the default GLib main context until `done` holds or `deadline` passes; returns the last
// answer of `done`. Wakes at least every 10 ms to ask again, so `done` may look at things that
// do not come through the main loop. Tests wait on conditions this way, never by sleeping.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Dispatches whatever is ready now (without blocking) until nothing is left.
void pump_pending();

}  // namespace testsupport
