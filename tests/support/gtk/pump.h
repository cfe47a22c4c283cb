#pragma once

#include <chrono>
#include <functional>

namespace test_gtk {

// Runs the GLib main loop until `done` holds or `deadline` passes; returns whether it holds.
// Tests wait on conditions this way, never by sleeping.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Dispatches whatever is ready now (without blocking) until nothing is left.
void pump_pending();

}  // namespace test_gtk
