#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glibmm/ustring.h>
#include <glibmm/variant.h>

#include "player/player_command.h"
#include "player/player_event.h"

// The player as a desktop's media controls see it: what the player's events tell, turned into
// the values of the media player interface, and what a client's calls ask, turned into the
// player's own commands. Knows no bus: the service carries these values over D-Bus.
namespace player::media_controls {

class PlayerProperties {
 public:
  // Takes in what the player tells; returns the names of the properties whose value changed
  // (empty when nothing a client sees changed).
  std::vector<Glib::ustring> apply(const player::PlayerEvent& event);

  // The value of a property of the player interface; an empty VariantBase for a name it does
  // not have.
  Glib::VariantBase get(const Glib::ustring& name) const;

  // The command a method call asks for: Play, Pause, PlayPause and Stop do something; the
  // others (Next, Previous, Seek...) are nothing this player can do and give nullopt.
  std::optional<player::PlayerCommand> command_for_call(const Glib::ustring& method) const;

  // The command a client's write of Volume (0.0..1.0) asks for; nullopt when it is no number.
  static std::optional<player::PlayerCommand> command_for_volume(double volume);

 private:
  Glib::VariantBase metadata() const;
  void set_now_playing(std::string station, std::string title);

  const char* playback_status_ = "Stopped";
  std::string station_;
  std::string title_;
  unsigned track_ = 0;  // counts what was played, for the track id clients compare
  int volume_ = 50;
};

}  // namespace player::media_controls
