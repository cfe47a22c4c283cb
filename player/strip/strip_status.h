#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "player/player_event.h"

// What the strip's display says, folded from the engine's events. Knows neither GTK nor
// GStreamer, so every text the listener reads can be checked without a window.
namespace player {

class StripStatus {
 public:
  using Clock = std::chrono::steady_clock;

  // `now` dates a reconnection, whose countdown the state line shows.
  void apply(const PlayerEvent& event, Clock::time_point now = Clock::now());

  // What is happening, with the station's name once the server told it, e.g.
  // "Reproduciendo · Radio Uno", "Cargando… 45 %", "Conexión rechazada".
  std::string state_line(Clock::time_point now = Clock::now()) const;
  // What the station is playing now; empty when nothing plays.
  const std::string& now_playing() const { return title_; }
  // Everything at length, for the tooltip: the lines above, and why a failure happened.
  std::string details(Clock::time_point now = Clock::now()) const;

  // What a screen reader tells the listener of this state, once, when it changes: the state
  // line without its countdown (a reconnection is told when it starts and when it ends, not
  // every second of it), a failure's reason in full. Empty while the state is only a step on the
  // way (no station yet, filling the buffer): the last thing told still holds.
  std::string announcement() const;

  PlaybackState state() const { return state_; }
  // Whether a reconnection is still counting down at `now` (the display then needs a refresh
  // every second). Tries less than a second apart are not counted down.
  bool counting_down(Clock::time_point now = Clock::now()) const;

  // The listener's actions that make sense in the current state.
  bool can_play() const;
  bool can_pause() const;
  bool can_stop() const;
  // Whether the play/pause toggle offers pausing (playback is under way) rather than playing.
  bool offers_pause() const;

 private:
  void change_state(PlaybackState next);
  std::string state_text(Clock::time_point now) const;
  std::string seconds_to_retry(Clock::time_point now) const;

  PlaybackState state_ = PlaybackState::Idle;
  int buffering_percent_ = -1;  // -1 until the engine tells how far the buffer is
  std::string station_;
  std::string title_;
  FailureReason reason_ = FailureReason::Other;
  std::string failure_detail_;
  int attempt_ = 0;
  Clock::time_point retry_at_{};
  // Between a drop and the sound's return the engine tries again and again, each try going
  // through Connecting and Buffering; the display keeps saying "reconnecting" through them
  // rather than flickering with every try (up to four a second).
  bool retrying_ = false;
  // Retrying because the sound output went away (the desktop's sound restarting): the display
  // says so rather than "reconnecting", which would blame the station.
  bool no_output_ = false;
};

// A failure as a listener understands it, in a few words.
std::string_view failure_text(FailureReason reason);

}  // namespace player
