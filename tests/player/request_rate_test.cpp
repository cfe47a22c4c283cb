// What a station gets from us when its answers end at once: the real engine against the test
// server, which counts the requests at each address. Whatever a server answers, it never gets
// more than a few requests a second from us; a finite file is fetched once and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "player/engine/engine.h"
#include "player/engine/reconnect_backoff.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/bad_server.h"
#include "tests/support/servers/sink_recorder.h"

namespace {

using namespace std::chrono_literals;
using player::PlaybackState;
using player::ReconnectBackoff;
using testsupport::BadServer;
using testsupport::Behaviour;
using Clock = std::chrono::steady_clock;

// The retries of a drop come every 250 ms for its first 10 s, then after 1 s, doubling: the
// window holds the quick ones and a good stretch of the slow ones.
constexpr auto kWindow = ReconnectBackoff::kQuickFor + 15s;
// The quickest pace there is; a second may hold one request more (the first, or the reader's own
// reconnection at a drop).
constexpr int kMostInOneSecond = 1000ms / ReconnectBackoff::kQuick + 1;
// From this second on the quick retries are over (with a moment's grace): one request a second
// at most on average, as the slow retries begin at 1 s and grow. A server that hands out a moment
// of sound per request does not make the retries quick again.
constexpr int kSlowFromSecond = static_cast<int>(ReconnectBackoff::kQuickFor / 1s) + 2;

bool at_rest(PlaybackState s) {
  return s == PlaybackState::Stopped || s == PlaybackState::Failed || s == PlaybackState::Idle;
}

const char* name_of(PlaybackState s) {
  static constexpr const char* names[] = {"Idle",   "Connecting", "Buffering",    "Playing",
                                          "Paused", "Stopped",    "Reconnecting", "Failed"};
  return names[static_cast<int>(s)];
}

// The requests an address had while the engine played it: their count at each whole second.
struct Tally {
  std::vector<int> by_second;  // requests so far at 1 s, 2 s, ...; the last one at the end
  PlaybackState final_state = PlaybackState::Idle;
  bool heard = false;

  int total() const { return by_second.empty() ? 0 : by_second.back(); }
  // Requests from `second` (counted from the start) to the end of the window.
  int since_second(int second) const {
    return total() - by_second[static_cast<size_t>(second) - 1];
  }
  int seconds() const { return static_cast<int>(by_second.size()); }
  int most_in_one_second() const {
    int most = 0, before = 0;
    for (int n : by_second) {
      most = std::max(most, n - before);
      before = n;
    }
    return most;
  }
};

// Opens `behaviour` in a fresh engine and lets it run for the window, or until the engine has
// come to rest (stopped or failed: nothing more will be asked).
Tally run(const BadServer& server, Behaviour behaviour, testsupport::SinkRecorder& sink) {
  Tally tally;
  sink.wait_for_silence(3s);  // nothing left of the row before
  player::Engine engine([](const player::PlayerEvent&) {});
  engine.open(server.url(behaviour));
  const auto start = Clock::now();
  auto next_second = start + 1s;
  testsupport::pump_until(
      [&] {
        if (!tally.heard && sink.tone_present(BadServer::tone_hz, 300ms)) tally.heard = true;
        if (Clock::now() >= next_second) {
          tally.by_second.push_back(server.request_count(behaviour));
          next_second += 1s;
        }
        return at_rest(engine.state()) || Clock::now() - start >= kWindow;
      },
      kWindow + 5s);
  tally.final_state = engine.state();
  engine.open("");
  // Whatever was under way when the window closed has reached the server by now, or never will.
  tally.by_second.push_back(server.request_count(behaviour));
  return tally;
}

TEST(RequestRate, AnswersThatEndAtOnceGetAFewRequestsASecondAtMost) {
  BadServer server;
  testsupport::SinkRecorder sink;
  const Behaviour rows[] = {
      Behaviour::EmptyOk,       Behaviour::ShortOk,        Behaviour::ShortWithLength,
      Behaviour::LongThenClose, Behaviour::LongWithLength, Behaviour::CloseAfterHead,
      Behaviour::NoContent,     Behaviour::ServerError,
  };
  for (Behaviour b : rows) {
    const Tally t = run(server, b, sink);
    std::cout << path_of(b) << ": " << t.total() << " requests in " << t.seconds() << " s, at most "
              << t.most_in_one_second() << " in one second; " << name_of(t.final_state)
              << (t.heard ? ", heard" : "") << "; by second:";
    for (int n : t.by_second)
      std::cout << " " << n;
    std::cout << "\n";
    EXPECT_GE(t.total(), 1) << path_of(b);
    EXPECT_LE(t.total(), 1 + 4 * t.seconds()) << path_of(b);
    EXPECT_LE(t.most_in_one_second(), kMostInOneSecond) << path_of(b);
    if (t.seconds() > kSlowFromSecond) {
      EXPECT_LE(t.since_second(kSlowFromSecond), t.seconds() - kSlowFromSecond) << path_of(b);
    }
    // A complete answer (its Content-Length reached) is the end of what the station has: fetched
    // once, played once, and the player stops.
    if (b == Behaviour::ShortWithLength || b == Behaviour::LongWithLength) {
      EXPECT_EQ(t.total(), 1) << path_of(b);
      EXPECT_STREQ(name_of(t.final_state), "Stopped") << path_of(b);
    }
    if (b == Behaviour::LongWithLength || b == Behaviour::LongThenClose) {
      EXPECT_TRUE(t.heard) << path_of(b);
    }
  }
}

}  // namespace
