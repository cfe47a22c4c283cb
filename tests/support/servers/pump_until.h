#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the default GLib main context until `done` returns true or `timeout` passes; returns the
// last answer of `done`. Wakes at least every 10 ms to ask again, so `done` may look at things
// that do not come through the main loop.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace testsupport
