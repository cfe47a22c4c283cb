#include "player/component/player_component.h"

#include <stdexcept>

#include <giomm/application.h>
#include <glibmm/main.h>

#include "forms/runtime_error.h"

namespace player {

PlayerComponent::PlayerComponent(const PlayerSettings& settings, std::string application_id,
                                 EngineMaker make_engine)
    : settings_(settings),
      media_controls_(std::move(application_id),
                      [this](const PlayerCommand& command) { on_listener_command(command); }),
      engine_(make_engine, [this](const PlayerEvent& event) { on_engine_event(event); }) {
  // The stored state, as far as this player has the matching features. Error dialogs are
  // never shown: the strip is where failures show.
  strip_.set_ui_mode(ui_mode_from_name(settings_.ui_mode));
  strip_.set_context_menu_enabled(settings_.enable_context_menu);
  strip_.set_sensitive(settings_.enabled);
  strip_.signal_command().connect(sigc::mem_fun(*this, &PlayerComponent::on_listener_command));
  strip_.show_event(StateChanged{PlaybackState::Idle});
  engine_.handle(SetVolume{settings_.volume});
  engine_.handle(SetMuted{settings_.mute});
  if (!settings_.url.empty()) put_url(settings_.url);
  first_draw_ = strip_.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) { return on_first_draw(); }, false);
}

// The engine goes first and takes its pipeline down to NULL before returning: when the main
// window closes, the sound stops at once.
PlayerComponent::~PlayerComponent() {
  first_draw_.disconnect();
  prepare_idle_.disconnect();
}

// The engine (GStreamer's libraries, then its registry and plugins) takes tens of
// milliseconds to load: it is made once the strip is on the screen and the loop has nothing
// else to do, so the window shows without waiting for it and the first click does not wait
// either.
bool PlayerComponent::on_first_draw() {
  first_draw_.disconnect();
  prepare_idle_ = Glib::signal_idle().connect(
      [this] {
        engine_.prepare();
        return false;
      },
      Glib::PRIORITY_LOW);
  return false;
}

forms::Variant PlayerComponent::invoke(forms::DispId id, forms::CallKind kind,
                                       std::span<const forms::Variant> args) {
  if (id != kDispIdUrl) throw forms::RuntimeError::member_not_supported();
  switch (kind) {
    case forms::CallKind::PropertyGet:
      if (!args.empty()) throw forms::RuntimeError::invalid_argument();
      return forms::Variant(url_);
    case forms::CallKind::PropertyPut:
      if (args.size() != 1) throw forms::RuntimeError::invalid_argument();
      put_url(args[0].to_string());
      return {};
    case forms::CallKind::Method:
      break;
  }
  throw forms::RuntimeError::member_not_supported();
}

// The window's handlers put the address at every logo click, with no check: the station that
// plays again, or "" from a web player's logo. What a listener expects of each:
// - the address that is already playing (or connecting, buffering, reconnecting) keeps
//   playing without a gap: opening a web player window puts it again and must not cut the
//   sound off;
// - the same address after a failure, a stop or a pause starts it again: the click is the
//   listener asking for it;
// - "" names no station, so it cannot take the place of the one playing, which goes on; with
//   nothing under way it leaves the player without an address.
void PlayerComponent::put_url(const std::string& url) {
  if (under_way(engine_.state()) && (url.empty() || url == engine_.uri())) return;
  // The player's own copy: the caller's variable may change afterwards.
  url_ = url;
  if (settings_.auto_start)
    engine_.open(url_);
  else
    engine_.load(url_);
}

void PlayerComponent::on_engine_event(const PlayerEvent& event) {
  strip_.show_event(event);
  media_controls_.show_event(event);
}

// From the strip's controls and from the desktop's media controls alike.
void PlayerComponent::on_listener_command(const PlayerCommand& command) {
  engine_.handle(command);
}

std::unique_ptr<forms::HostedComponent> make_player_component(
    std::span<const std::uint8_t> stored_state, EngineMaker make_engine) {
  PlayerSettings settings = decode_state_record(stored_state);
  auto application = Gio::Application::get_default();
  std::string application_id = application ? application->get_id().raw() : std::string();
  try {
    return std::make_unique<PlayerComponent>(settings, std::move(application_id), make_engine);
  } catch (const forms::RuntimeError&) {
    throw;
  } catch (const std::exception& e) {
    throw forms::RuntimeError::component_failed(e.what());
  }
}

}  // namespace player
