#pragma once

#include <chrono>

namespace testsupport {

// A 10 ms timer on the default main context that notes the longest wait between two of its
// ticks while it lives: a main loop held up by anything (a hostile stream, a page that spins)
// shows here.
class Heartbeat {
 public:
  Heartbeat();
  ~Heartbeat();
  Heartbeat(const Heartbeat&) = delete;
  Heartbeat& operator=(const Heartbeat&) = delete;

  // Forgets the waits so far.
  void restart();
  // The longest wait between two ticks, counting the one still under way.
  std::chrono::milliseconds longest_gap() const;

 private:
  using Clock = std::chrono::steady_clock;
  unsigned source_ = 0;
  Clock::time_point last_ = Clock::now();
  Clock::duration longest_{};
};

}  // namespace testsupport
