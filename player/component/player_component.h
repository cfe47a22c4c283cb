#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "forms/hosted_component.h"
#include "player/component/late_engine.h"
#include "player/component/state_record.h"
#include "player/media_controls/service.h"
#include "player/player_identity.h"
#include "player/strip/strip.h"

namespace player {

// The media player hosted on the main window: the strip the listener sees, the engine that
// plays, and the URL property between the window's handlers and them. Putting an address
// plays it by itself (the stored state starts it automatically); putting it never fails,
// whatever the address: the strip is where a failing station shows. A put of the address that
// is already under way keeps it going, and "" never cuts off a station (see put_url). The
// desktop's media controls see it too, on the session bus when there is one. Its engine is
// made by `make_engine` when first needed (LateEngine): the program's engine module is opened
// once the strip is drawn, not before the window shows.
class PlayerComponent : public forms::HostedComponent {
 public:
  // `application_id` names the program's desktop entry to the media controls.
  PlayerComponent(const PlayerSettings& settings, std::string application_id,
                  EngineMaker make_engine);
  ~PlayerComponent() override;

  Gtk::Widget& widget() override { return strip_; }
  forms::Variant invoke(forms::DispId id, forms::CallKind kind,
                        std::span<const forms::Variant> args) override;

  const EngineInterface& engine() const { return engine_; }
  const media_controls::Service& media_controls() const { return media_controls_; }

 private:
  void put_url(const std::string& url);
  bool on_first_draw();
  void on_engine_event(const PlayerEvent& event);
  void on_listener_command(const PlayerCommand& command);

  PlayerSettings settings_;
  Strip strip_;
  media_controls::Service media_controls_;
  // After strip_ and media_controls_: gone first, so it never tells one that is gone.
  LateEngine engine_;
  std::string url_;
  sigc::connection first_draw_;
  sigc::connection prepare_idle_;
};

// Creates the player from the bytes its window design stores for it; a malformed record raises
// forms::RuntimeError. The media controls name the running application's id as the desktop
// entry; `make_engine` makes its engine when it is first needed.
std::unique_ptr<forms::HostedComponent> make_player_component(
    std::span<const std::uint8_t> stored_state, EngineMaker make_engine);

}  // namespace player
