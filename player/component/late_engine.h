#pragma once

#include <memory>
#include <string>

#include "player/engine/engine_interface.h"

namespace player {

// The player's engine, made when it is first needed: when an address is given, or when the
// component says the window is up (prepare). Until then the program has not loaded GStreamer
// at all. Nothing is lost by waiting: before an address there is nothing to play, so the
// listener's Play, Pause and Stop change nothing, and the volume and mute are kept here and
// told to the listener as the engine would, then handed to the engine when it is made.
//
// An engine that cannot be made (the module missing or of another build) is tried again at the
// next address; meanwhile an address ends in Failed, with the reason in its detail.
class LateEngine final : public EngineInterface {
 public:
  LateEngine(EngineMaker make, Listener listener);

  void open(const std::string& uri) override;
  void load(const std::string& uri) override;
  void handle(const PlayerCommand& command) override;
  void prepare() override;

  PlaybackState state() const override;
  int volume() const override;
  bool muted() const override;
  const std::string& uri() const override;

 private:
  // The engine, made now if it is not there yet; null if it cannot be, and then, with
  // `tell_failure`, the address fails.
  EngineInterface* engine(bool tell_failure);
  void set_volume(int volume, bool muted);

  EngineMaker make_;
  Listener listener_;
  std::unique_ptr<EngineInterface> engine_;
  std::string uri_;  // the address that could not be played for want of an engine
  PlaybackState state_ = PlaybackState::Idle;
  int volume_ = 50;
  bool muted_ = false;
};

}  // namespace player
