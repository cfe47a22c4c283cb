#pragma once

#include <string>
#include <string_view>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/togglebutton.h>
#include <sigc++/signal.h>

#include "player/player_command.h"
#include "player/player_event.h"
#include "player/strip/status_display.h"
#include "player/strip/strip_menu.h"
#include "player/strip/strip_status.h"

// The player's face: a strip with a small display of what is playing and the listener's own
// controls. It shows what the engine tells it and asks the engine for what the listener wants;
// it knows nothing of how sound is made.
namespace player {

// "full": display and controls; "none": the display only.
enum class UiMode { Full, None };

// The mode a stored player state names: "none" (and "invisible", which a strip cannot be
// less than) is the display alone; "full", "mini", "custom" and anything else keep the controls.
UiMode ui_mode_from_name(std::string_view name);

class Strip : public Gtk::EventBox {
 public:
  static constexpr int kWidth = 489;
  static constexpr int kHeight = 65;

  Strip();

  void show_event(const PlayerEvent& event);
  // Every click on a control or a menu item, as the command the listener means.
  sigc::signal<void(const PlayerCommand&)>& signal_command() { return signal_command_; }

  void set_ui_mode(UiMode mode);
  // What the strip last told screen readers of its state (see StripStatus::announcement).
  const std::string& announced() const { return announced_; }
  void set_context_menu_enabled(bool enabled) { context_menu_enabled_ = enabled; }

 private:
  void build();
  void refresh();
  void show_sensitivity();
  bool announce_state();
  void show_volume(int volume, bool muted);
  void show_mute_face();

  void on_play_pause_clicked();
  void on_mute_toggled();
  void on_volume_changed();
  void on_menu_command(const PlayerCommand& command);
  bool on_strip_button_press(GdkEventButton* event);
  bool on_countdown_tick();
  bool on_volume_key(GdkEventKey* event);

  StripStatus status_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Button play_pause_;
  Gtk::Button stop_;
  StatusDisplay display_;
  Gtk::Label state_line_;
  Gtk::Label now_playing_;
  Gtk::ToggleButton mute_;
  Gtk::Scale volume_;
  StripMenu menu_;

  sigc::connection mute_toggled_;
  sigc::connection volume_changed_;
  sigc::connection countdown_;
  sigc::connection announcement_;
  std::string announced_;
  int volume_level_ = 50;
  bool context_menu_enabled_ = true;
  sigc::signal<void(const PlayerCommand&)> signal_command_;
};

}  // namespace player
