#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace player {

// How long to wait before each new try at a stream that dropped, counted from the drop: every
// 250 ms while it is young, when the buffer may still hide it or the listener waits on each try
// and a refused connection costs nothing; then 1 s, doubling up to 10 s, so a station down for
// long is not hammered. Starts over once the stream plays again.
class ReconnectBackoff {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kQuick{250};
  static constexpr std::chrono::seconds kQuickFor{10};
  static constexpr std::chrono::milliseconds kFirst{1000};
  static constexpr std::chrono::milliseconds kLongest{10000};

  // The next try: its number (1 for the first) and the delay before it.
  struct Try {
    int attempt;
    std::chrono::milliseconds delay;
  };

  // The drop began at `when`; a later word of the same drop changes nothing.
  void dropped(Clock::time_point when) {
    if (!since_) since_ = when;
  }
  // With no word of when the drop began, it began at the first try's `now`.
  Try next(Clock::time_point now = Clock::now()) {
    dropped(now);
    ++attempt_;
    if (now - *since_ < kQuickFor) return {attempt_, kQuick};
    auto delay = kFirst;
    for (int i = 0; i < slow_ && delay < kLongest; ++i)
      delay *= 2;
    ++slow_;
    return {attempt_, std::min(delay, kLongest)};
  }
  void reset() {
    attempt_ = 0;
    slow_ = 0;
    since_.reset();
  }
  int attempts() const { return attempt_; }

 private:
  int attempt_ = 0;
  int slow_ = 0;  // tries since the quick ones ended
  std::optional<Clock::time_point> since_;
};

}  // namespace player
