#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "player/player_event.h"

namespace testsupport {

// Every event the engine sends, in order: a test gives it to the engine as its listener.
class EventLog {
 public:
  void operator()(const player::PlayerEvent& event) { events_.push_back(event); }
  std::vector<player::PlayerEvent>& events() { return events_; }

  template <typename E>
  std::vector<E> all() const {
    std::vector<E> out;
    for (const auto& e : events_)
      if (auto* x = std::get_if<E>(&e)) out.push_back(*x);
    return out;
  }
  bool saw_state(player::PlaybackState s) const {
    for (const auto& e : all<player::StateChanged>())
      if (e.state == s) return true;
    return false;
  }
  std::optional<player::Failure> failure() const {
    auto f = all<player::Failure>();
    return f.empty() ? std::nullopt : std::optional(f.back());
  }
  void clear() { events_.clear(); }

 private:
  std::vector<player::PlayerEvent> events_;
};

}  // namespace testsupport
