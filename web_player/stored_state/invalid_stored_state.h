#pragma once

#include <stdexcept>

namespace web_player {

// A stored state that its writer refuses: one its reader would refuse, or read back as
// something else. Nothing is written.
class InvalidStoredState : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace web_player
