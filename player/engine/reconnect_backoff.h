#pragma once

#include <algorithm>
#include <chrono>

namespace player {

// How long to wait before each new try at a stream that dropped: 1 s, then doubling up to
// 10 s, so a station that is back quickly plays again quickly and one that is down for long
// is not hammered. Starts over once the stream plays again.
class ReconnectBackoff {
 public:
  static constexpr std::chrono::milliseconds kFirst{1000};
  static constexpr std::chrono::milliseconds kLongest{10000};

  // The next try: its number (1 for the first) and the delay before it.
  struct Try {
    int attempt;
    std::chrono::milliseconds delay;
  };
  Try next() {
    ++attempt_;
    auto delay = kFirst;
    for (int i = 1; i < attempt_ && delay < kLongest; ++i)
      delay *= 2;
    return {attempt_, std::min(delay, kLongest)};
  }
  void reset() { attempt_ = 0; }
  int attempts() const { return attempt_; }

 private:
  int attempt_ = 0;
};

}  // namespace player
