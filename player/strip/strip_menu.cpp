/*
 * Offers the strip's right-click menu: play or pause, stop and mute, each item turned into a
 * PlayerCommand on signal_command_. update() relabels play or pause and sets sensitivity from a
 * StripStatus, and show_muted() mirrors the mute state without emitting anything.
 */
#include "player/strip/strip_menu.h"

#include "player/strip/strip_status.h"

namespace player {

StripMenu::StripMenu() : play_pause_("Reproducir"), stop_("Detener"), mute_("Silenciar") {
  play_pause_.set_name("menu_play_pause");
  stop_.set_name("menu_stop");
  mute_.set_name("menu_mute");
  append(play_pause_);
  append(stop_);
  append(mute_);
  play_pause_.signal_activate().connect(sigc::mem_fun(*this, &StripMenu::on_play_pause));
  stop_.signal_activate().connect([this] { signal_command_.emit(Stop{}); });
  mute_toggled_ = mute_.signal_toggled().connect(sigc::mem_fun(*this, &StripMenu::on_mute_toggled));
  show_all_children();
}

void StripMenu::update(const StripStatus& status) {
  // Kept so on_play_pause() sends the command that matches the label shown at the last update.
  offers_pause_ = status.offers_pause();
  play_pause_.set_label(offers_pause_ ? "Pausa" : "Reproducir");
  play_pause_.set_sensitive(offers_pause_ ? status.can_pause() : status.can_play());
  stop_.set_sensitive(status.can_stop());
}

void StripMenu::show_muted(bool muted) {
  // Blocked so that mirroring the engine's state is not sent back as a SetMuted command.
  mute_toggled_.block();
  mute_.set_active(muted);
  mute_toggled_.unblock();
}

void StripMenu::on_play_pause() {
  if (offers_pause_)
    signal_command_.emit(Pause{});
  else
    signal_command_.emit(Play{});
}

void StripMenu::on_mute_toggled() {
  signal_command_.emit(SetMuted{mute_.get_active()});
}

}  // namespace player
