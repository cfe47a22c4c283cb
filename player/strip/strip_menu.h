#pragma once

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <sigc++/signal.h>

#include "player/player_command.h"

// The strip's context menu: the same actions as its buttons, for a right click anywhere on it.
namespace player {

class StripStatus;

class StripMenu : public Gtk::Menu {
 public:
  StripMenu();

  // Labels and sensitivity follow what the listener can do now.
  void update(const StripStatus& status);
  // Shows the sound as muted or not without asking the engine for anything.
  void show_muted(bool muted);

  sigc::signal<void(const PlayerCommand&)>& signal_command() { return signal_command_; }

 private:
  void on_play_pause();
  void on_mute_toggled();

  Gtk::MenuItem play_pause_;
  Gtk::MenuItem stop_;
  Gtk::CheckMenuItem mute_;
  sigc::connection mute_toggled_;
  bool offers_pause_ = false;
  sigc::signal<void(const PlayerCommand&)> signal_command_;
};

}  // namespace player
