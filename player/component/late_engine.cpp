/*
 * Defers making the player's engine until an address or prepare asks for it. Until then handle
 * answers volume, mute, Play and Stop itself and the getters report the state kept here; once the
 * engine exists every call goes straight to it.
 */
#include "player/component/late_engine.h"

#include <algorithm>
#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

#include <glib.h>

namespace player {

LateEngine::LateEngine(EngineMaker make, Listener listener)
    : make_(make), listener_(std::move(listener)) {}

EngineInterface* LateEngine::engine(bool tell_failure) {
  if (engine_) return engine_.get();
  try {
    // A maker that throws leaves engine_ empty, so the next open, load or prepare tries again.
    engine_ = make_(listener_);
  } catch (const std::exception& e) {
    g_warning("The player's engine cannot be made: %s", e.what());
    if (tell_failure) {
      state_ = PlaybackState::Failed;
      // The listener hears the Failure before the StateChanged that carries Failed.
      listener_(Failure{FailureReason::Other, e.what()});
      listener_(StateChanged{state_});
    }
    return nullptr;
  }
  // What the listener set meanwhile, as the engine would have it had it been there.
  if (engine_->volume() != volume_) engine_->handle(SetVolume{volume_});
  if (engine_->muted() != muted_) engine_->handle(SetMuted{muted_});
  return engine_.get();
}

void LateEngine::open(const std::string& uri) {
  uri_ = uri;
  if (auto* made = engine(true)) made->open(uri);
}

void LateEngine::load(const std::string& uri) {
  uri_ = uri;
  if (auto* made = engine(true)) made->load(uri);
}

void LateEngine::prepare() {
  // A failure here is only logged: with no address asked for, the state stays as it was and the
  // listener hears nothing.
  if (auto* made = engine(false)) made->prepare();
}

void LateEngine::handle(const PlayerCommand& command) {
  if (engine_) return engine_->handle(command);
  std::visit(
      [this](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        // The volume is clamped before it is kept, e.g. 150 is kept and reported as 100.
        if constexpr (std::is_same_v<C, SetVolume>)
          set_volume(std::clamp(c.volume, 0, 100), muted_);
        else if constexpr (std::is_same_v<C, SetMuted>)
          set_volume(volume_, c.muted);
        else if constexpr (std::is_same_v<C, Play>) {
          // Only after an address failed for want of an engine: the listener asks again.
          if (!uri_.empty()) open(uri_);
        } else if constexpr (std::is_same_v<C, Stop>) {
          // Stopped is reported once, and only after an address failed; Pause and any other
          // command change nothing.
          if (!uri_.empty() && state_ != PlaybackState::Stopped) {
            state_ = PlaybackState::Stopped;
            listener_(StateChanged{state_});
          }
        }
      },
      command);
}

void LateEngine::set_volume(int volume, bool muted) {
  volume_ = volume;
  muted_ = muted;
  listener_(VolumeChanged{volume_, muted_});
}

PlaybackState LateEngine::state() const {
  return engine_ ? engine_->state() : state_;
}

int LateEngine::volume() const {
  return engine_ ? engine_->volume() : volume_;
}

bool LateEngine::muted() const {
  return engine_ ? engine_->muted() : muted_;
}

const std::string& LateEngine::uri() const {
  return engine_ ? engine_->uri() : uri_;
}

}  // namespace player
