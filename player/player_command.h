#pragma once

#include <variant>

// What the strip asks of the engine: the listener's own controls.
namespace player {

struct Play {};  // start again what was given last (or resume after a pause)
struct Pause {};
struct Stop {};
struct SetVolume {
  int volume;  // 0..100
};
struct SetMuted {
  bool muted;
};

using PlayerCommand = std::variant<Play, Pause, Stop, SetVolume, SetMuted>;

}  // namespace player
