#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gst/gst.h>

#include "player/bus_note.h"
#include "player/bus_watch.h"
#include "player/failure_reason_of.h"
#include "player/one_shot_timer.h"
#include "player/playbin.h"
#include "player/player_command.h"
#include "player/player_event.h"
#include "player/reconnect_backoff.h"

// The player's engine: plays one internet radio address at a time with GStreamer and tells
// a listener what happens, as PlayerEvents. Knows no widget. Everything runs on the GLib main
// loop: commands are called there, and the pipeline's bus is watched there.
//
//   open(uri), handle(command)                        listener(PlayerEvent)
//              |                                              ^
//              v                                              |
//   +----------------------+  start / hold / stop   +-----------------+
//   | Engine               | ----------------------> | Playbin         |
//   | what the listener    |                         | (GStreamer's    |
//   | wants; retries       | <-- bus::Note <-------- |  playbin)       |
//   +----------------------+   bus::read, on the     +-----------------+
//                              main loop (BusWatch)
//
// What the listener gets, in order: Connecting, then Buffering with percents while the
// network buffer fills, then Playing; StationName and TitleChanged as the stream tells them
// (both told again as "" when a new address is given, so no old title lingers).
//
// Failures and retries. A station that was never reached in this go (since the address was
// given or Play was pressed) fails at once with a reason: a retry loop on a wrong address only
// hides the problem. A station that did play and then dropped (end of stream, a read error,
// a stall, the server gone and its address answering 404 or refusing while it restarts) is
// restarted by itself: after 1 s, doubling up to 10 s, for as long as the listener wants it,
// each try announced as Reconnecting; the count starts over once it plays again. Stop, Pause
// or a new address end the retrying. Only the first error of a try counts: GStreamer reports
// follow-up errors and even a last BUFFERING 100 % after an error, and none of them may
// restart a failed stream.
//
// Pause. Radio is live: a paused connection either gets dropped by the server or plays
// stale sound minutes late when resumed. So Pause lets go of the stream, and Play starts it
// again at what the station is sending now.
namespace player {

class Engine {
 public:
  using Listener = std::function<void(const PlayerEvent&)>;

  explicit Engine(Listener listener);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Drops what is playing and plays `uri` by itself. The same address again starts it over;
  // an empty one stops and reports Idle. Never throws for any of these: a bad address ends
  // in Failed.
  void open(const std::string& uri);
  // Takes `uri` without playing it (for a player that does not start by itself): drops what
  // is playing and waits for Play. Stopped, or Idle for an empty address.
  void load(const std::string& uri);
  void handle(const PlayerCommand& command);

  PlaybackState state() const { return state_; }
  int volume() const { return volume_; }
  bool muted() const { return muted_; }
  const std::string& uri() const { return uri_; }

 private:
  void play();
  void pause();
  void stop();
  void set_volume(int volume);
  void set_muted(bool muted);

  void start_go();       // a fresh go at the address: retries start over
  void start_attempt();  // one try at the address
  void halt();           // no sound, no connection, no pending retry

  void on_bus_message(GstMessage* message);
  void on_note(const bus::Error& error);
  void on_note(const bus::AudioOutputWarning& warning);
  void on_note(const bus::Buffering& buffering);
  void on_note(const bus::PipelineState& state);
  void on_note(const bus::Tags& tags);
  void on_note(const bus::HttpAnswer& answer);
  void on_note(const bus::MissingPlugin& missing);
  void on_note(const bus::EndOfStream&);
  void on_note(const std::monostate&) {}

  void stream_lost(FailureReason reason, const std::string& detail);
  void on_reconnect_due();

  void set_state(PlaybackState state);
  void set_station(const std::string& name);
  void set_title(const std::string& title);
  void emit(const PlayerEvent& event);

  Listener listener_;
  Playbin playbin_;
  BusWatch watch_;  // after playbin_: dropped first, so no message comes in during teardown
  OneShotTimer reconnect_timer_;
  ReconnectBackoff backoff_;

  std::string uri_;
  PlaybackState state_ = PlaybackState::Idle;
  bool wanted_ = false;     // the listener wants sound from uri_
  bool reached_ = false;    // uri_ played in this go: a drop is retried
  bool try_over_ = false;   // this try ended (error or end of stream): ignore its stragglers
  bool buffering_ = false;  // sound held while the buffer refills
  AttemptClues clues_;      // what this try saw before an error
  std::string station_;
  std::string title_;
  int volume_ = 50;
  bool muted_ = false;
};

}  // namespace player
