#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "tests/support/servers/child_process.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// Listens to the test sink's monitor ($SORVANTI_TEST_SINK.monitor) in 10 ms windows and times
// what a listener hears: when sound starts after a start, and each pause once it plays (a run of
// at least 50 ms of silence). The time of a sample is the time its chunk arrived from parec
// minus what follows it in the chunk; parec's own latency (tens of ms) is the same for every
// player measured.
class SinkTap {
 public:
  SinkTap();

  // Reads what has arrived, waiting at most `max_wait` for something.
  void poll(std::chrono::milliseconds max_wait);

  // From now on: look for the first sound, then count pauses.
  void arm();
  std::optional<Clock::time_point> onset() const { return onset_; }
  // Pauses that began within `span` after the onset, with their lengths.
  std::vector<std::chrono::milliseconds> pauses_within(std::chrono::milliseconds span) const;
  // True if the newest `span` of sound is silence.
  bool silent_for(std::chrono::milliseconds span) const;

 private:
  void take(const int16_t* samples, size_t count, Clock::time_point arrival);
  void on_window(bool silent, Clock::time_point end, std::optional<Clock::time_point> first_loud);

  struct Pause {
    Clock::time_point start;
    int windows;
  };

  std::unique_ptr<testsupport::ChildProcess> parec_;
  std::vector<char> pending_bytes_;
  std::vector<int16_t> window_;
  std::optional<Clock::time_point> window_first_loud_;
  bool armed_ = false;
  std::optional<Clock::time_point> onset_;
  int silent_run_ = 0;  // windows
  Clock::time_point silent_since_;
  std::vector<Pause> pauses_;
};

}  // namespace bench
