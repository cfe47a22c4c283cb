#include "player/strip/strip.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>

#include "player/strip/strip_look.h"

namespace player {
namespace {

constexpr int kStartVolume = 50;

// A label that shows one line of whatever length within the width it is given: it asks for
// almost no width, takes what is left over, and ends in "…" when the text does not fit.
void make_one_line(Gtk::Label& label) {
  label.set_xalign(0.0f);
  label.set_ellipsize(Pango::ELLIPSIZE_END);
  label.set_single_line_mode(true);
  label.set_max_width_chars(1);
  label.set_hexpand(true);
}

// A label's text is its name to screen readers: set again, it would be told again.
void show_text(Gtk::Label& label, const Glib::ustring& text) {
  if (label.get_text() != text) label.set_text(text);
}

Glib::ustring volume_words(int volume) {
  return "Volumen: " + std::to_string(volume) + " %";
}

}  // namespace

UiMode ui_mode_from_name(std::string_view name) {
  return name == "none" || name == "invisible" ? UiMode::None : UiMode::Full;
}

Strip::Strip() : volume_(Gtk::Adjustment::create(kStartVolume, 0, 100, 1, 10, 0)) {
  build();
  refresh();
  show_volume(kStartVolume, false);
}

void Strip::build() {
  set_size_request(kWidth, kHeight);
  set_name("player_strip");
  name_for_screen_readers(*this, "Reproductor");
  row_.set_border_width(4);
  add(row_);

  play_pause_.set_name("play_pause");
  stop_.set_name("stop");
  set_button_face(stop_, "media-playback-stop-symbolic", "■", "Detener");
  name_for_screen_readers(stop_, "Detener");
  for (Gtk::Button* button : {&play_pause_, &stop_}) {
    button->set_valign(Gtk::ALIGN_CENTER);
    row_.pack_start(*button, Gtk::PACK_SHRINK);
  }
  play_pause_.signal_clicked().connect(sigc::mem_fun(*this, &Strip::on_play_pause_clicked));
  stop_.signal_clicked().connect([this] { signal_command_.emit(Stop{}); });

  display_.set_name("display");
  style_strip_part(display_, "strip-display");
  state_line_.set_name("state_line");
  now_playing_.set_name("now_playing");
  style_strip_part(state_line_, "strip-state-line");
  style_strip_part(now_playing_, "strip-now-playing");
  for (Gtk::Label* label : {&state_line_, &now_playing_}) {
    make_one_line(*label);
    display_.pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  }
  now_playing_.set_no_show_all(true);  // shown only when there is a title
  display_.set_hexpand(true);
  row_.pack_start(display_, Gtk::PACK_EXPAND_WIDGET);

  mute_.set_name("mute");
  mute_.set_valign(Gtk::ALIGN_CENTER);
  // A toggle keeps its name; whether the sound is off, it says as its pressed state.
  name_for_screen_readers(mute_, "Silenciar");
  row_.pack_start(mute_, Gtk::PACK_SHRINK);
  mute_toggled_ = mute_.signal_toggled().connect(sigc::mem_fun(*this, &Strip::on_mute_toggled));

  volume_.set_name("volume");
  volume_.set_draw_value(false);
  volume_.set_digits(0);
  volume_.set_round_digits(0);
  volume_.set_size_request(96, -1);
  volume_.set_valign(Gtk::ALIGN_CENTER);
  // Its value (0 to 100, the percent) reaches screen readers as it is; its tooltip says it in
  // words (see say_in_tooltip).
  name_for_screen_readers(volume_, "Volumen");
  row_.pack_start(volume_, Gtk::PACK_SHRINK);
  volume_changed_ =
      volume_.signal_value_changed().connect(sigc::mem_fun(*this, &Strip::on_volume_changed));
  volume_.signal_key_press_event().connect(sigc::mem_fun(*this, &Strip::on_volume_key), false);

  menu_.attach_to_widget(*this);
  menu_.signal_command().connect(sigc::mem_fun(*this, &Strip::on_menu_command));
  signal_button_press_event().connect(sigc::mem_fun(*this, &Strip::on_strip_button_press));

  row_.show_all();
}

void Strip::show_event(const PlayerEvent& event) {
  if (const auto* volume = std::get_if<VolumeChanged>(&event)) {
    show_volume(volume->volume, volume->muted);
    return;
  }
  status_.apply(event);
  // Each reconnection starts its own countdown, in step with its own delay.
  if (std::holds_alternative<Reconnecting>(event)) countdown_.disconnect();
  refresh();
}

void Strip::set_ui_mode(UiMode mode) {
  const bool controls = mode == UiMode::Full;
  for (Gtk::Widget* control :
       std::initializer_list<Gtk::Widget*>{&play_pause_, &stop_, &mute_, &volume_}) {
    // A host's show_all() must not bring hidden controls back.
    control->set_no_show_all(true);
    control->set_visible(controls);
  }
}

void Strip::refresh() {
  const auto now = StripStatus::Clock::now();
  show_text(state_line_, status_.state_line(now));
  show_text(now_playing_, status_.now_playing());
  // With nothing playing, the state alone fills the display, centred, rather than sitting
  // above an empty line; a failure stands out in its own colour.
  now_playing_.set_visible(!status_.now_playing().empty());
  auto state_style = state_line_.get_style_context();
  if (status_.state() == PlaybackState::Failed)
    state_style->add_class("strip-failed");
  else
    state_style->remove_class("strip-failed");
  // The tooltip says at length what the display may have had to cut short.
  set_tooltip(display_, status_.details(now));

  if (status_.offers_pause()) {
    set_button_face(play_pause_, "media-playback-pause-symbolic", "❚❚", "Pausa");
    name_for_screen_readers(play_pause_, "Pausa");
  } else {
    set_button_face(play_pause_, "media-playback-start-symbolic", "▶", "Reproducir");
    name_for_screen_readers(play_pause_, "Reproducir");
  }
  show_sensitivity();
  menu_.update(status_);
  // Told once the events of this turn of the loop are all in: a failure comes as a state and
  // then its reason, a reconnection as a state and then its delay.
  if (!announcement_.connected())
    announcement_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &Strip::announce_state));

  if (status_.counting_down(now) && !countdown_.connected())
    countdown_ =
        Glib::signal_timeout().connect(sigc::mem_fun(*this, &Strip::on_countdown_tick), 1000);
  else if (!status_.counting_down(now))
    countdown_.disconnect();
}

// A control that goes insensitive under the keyboard focus would leave the window with no
// focus at all (GTK takes it away and gives it to no one): the focus goes to the nearest
// control that can take it, stop to play, play to stop, and either to the mute toggle.
void Strip::show_sensitivity() {
  Gtk::Widget* focused = play_pause_.is_focus() ? static_cast<Gtk::Widget*>(&play_pause_)
                         : stop_.is_focus()     ? &stop_
                                                : nullptr;
  play_pause_.set_sensitive(status_.offers_pause() ? status_.can_pause() : status_.can_play());
  stop_.set_sensitive(status_.can_stop());
  if (focused == nullptr || focused->is_sensitive()) return;
  Gtk::Widget& other = focused == &play_pause_ ? static_cast<Gtk::Widget&>(stop_) : play_pause_;
  for (Gtk::Widget* next : std::initializer_list<Gtk::Widget*>{&other, &mute_, &volume_}) {
    if (next->is_sensitive() && next->get_visible() && next->get_can_focus()) {
      next->grab_focus();
      return;
    }
  }
}

bool Strip::announce_state() {
  const std::string text = status_.announcement();
  if (!text.empty() && text != announced_) {
    announced_ = text;
    display_.announce(text);
  }
  return false;
}

bool Strip::on_countdown_tick() {
  const auto now = StripStatus::Clock::now();
  show_text(state_line_, status_.state_line(now));
  set_tooltip(display_, status_.details(now));
  return status_.counting_down(now);
}

// Moves the controls to what the engine reports, without asking it for anything in return.
void Strip::show_volume(int volume, bool muted) {
  volume_level_ = std::clamp(volume, 0, 100);
  volume_changed_.block();
  volume_.set_value(volume_level_);
  volume_changed_.unblock();
  mute_toggled_.block();
  mute_.set_active(muted);
  mute_toggled_.unblock();
  menu_.show_muted(muted);
  show_mute_face();
}

void Strip::show_mute_face() {
  say_in_tooltip(volume_, volume_words(volume_level_));
  if (mute_.get_active()) {
    set_button_face(mute_, "audio-volume-muted-symbolic", "Mudo", "Activar el sonido");
    return;
  }
  const char* icon = volume_level_ == 0   ? "audio-volume-muted-symbolic"
                     : volume_level_ < 34 ? "audio-volume-low-symbolic"
                     : volume_level_ < 67 ? "audio-volume-medium-symbolic"
                                          : "audio-volume-high-symbolic";
  set_button_face(mute_, icon, "Sonido", "Silenciar");
}

void Strip::on_play_pause_clicked() {
  if (status_.offers_pause())
    signal_command_.emit(Pause{});
  else
    signal_command_.emit(Play{});
}

void Strip::on_mute_toggled() {
  const bool muted = mute_.get_active();
  menu_.show_muted(muted);
  show_mute_face();
  signal_command_.emit(SetMuted{muted});
}

void Strip::on_volume_changed() {
  const int volume = static_cast<int>(std::lround(volume_.get_value()));
  // A drag moves the slider by fractions; the engine hears only whole steps.
  if (volume == volume_level_) return;
  volume_level_ = volume;
  show_mute_face();
  signal_command_.emit(SetVolume{volume});
}

// A slider lying on its side takes Page_Up and Up the way a scroll bar does, towards its start,
// which lowers the volume. Here up is louder, as on any volume control.
bool Strip::on_volume_key(GdkEventKey* event) {
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0) return false;
  int step = 0;
  switch (event->keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      step = 1;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      step = -1;
      break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      step = 10;
      break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      step = -10;
      break;
    default:
      return false;
  }
  volume_.set_value(std::clamp(volume_level_ + step, 0, 100));
  return true;
}

void Strip::on_menu_command(const PlayerCommand& command) {
  if (const auto* mute = std::get_if<SetMuted>(&command)) {
    mute_toggled_.block();
    mute_.set_active(mute->muted);
    mute_toggled_.unblock();
    show_mute_face();
  }
  signal_command_.emit(command);
}

bool Strip::on_strip_button_press(GdkEventButton* event) {
  if (event->type != GDK_BUTTON_PRESS || event->button != 3 || !context_menu_enabled_) return false;
  menu_.popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
  return true;
}

}  // namespace player
