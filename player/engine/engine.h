#pragma once

#include <memory>
#include <string>

#include "player/engine/engine_interface.h"

// The player's engine: plays one internet radio address at a time with GStreamer and tells
// a listener what happens, as PlayerEvents. Knows no widget, and shows no GStreamer type to
// those who use it. Everything runs on the GLib main loop: commands are called there, and the
// pipeline's bus is watched there.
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
// hides the problem. When a playing station's connection drops, the stream reader (the
// pipeline's source, reader/) connects again at once and joins the new bytes to the old, while
// the buffered sound plays on: the listener hears nothing and is told nothing. When the buffer
// runs out first, or the stream breaks otherwise (an error, an end), the station is restarted by
// itself in a new pipeline, for as long as the listener wants it: every 250 ms for the first
// 10 s after the drop, then after 1 s, doubling up to 10 s (ReconnectBackoff), each try
// announced as Reconnecting; the count starts over once it plays again. After a drop the sound
// plays again at a tenth of the buffer rather than waiting for all of it. A try that
// holds the sound for 12 s and still has no full buffer is over too (bytes that are no sound
// never fill it, and no error says so). Stop, Pause or a new address end the retrying. Only the
// first error of a try counts: GStreamer reports follow-up errors and even a last BUFFERING 100 %
// after an error, and none of them may restart a failed stream.
//
// Sound output. Only a real loss of it stops a station: the sound server refusing or going
// away, or the automatic output falling back to a silent stand-in. The output's ordinary
// warnings while playing (a resync, buffers dropped under load) change nothing. A station
// that played and lost its output is retried like a dropped one (Reconnecting, its cause
// NoAudioOutput), so it plays again once the desktop's sound is back; a go that never had an
// output fails at once, like any station never reached: a machine without sound stays
// without it, and retrying would only fetch the stream every few seconds for nobody. A sound
// server with no output device at all says so only as a failure to link ("missing a plug-in"),
// so every error is checked against the output. After a loss of the output, the next try makes
// a new pipeline: the one kept open would stay without a device even once the desktop has
// another (docs/sound-output.md).
//
// Pause. Radio is live: a paused connection either gets dropped by the server or plays
// stale sound minutes late when resumed. So Pause lets go of the stream, and Play starts it
// again at what the station is sending now.
namespace player {

class Engine final : public EngineInterface {
 public:
  explicit Engine(Listener listener);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Drops what is playing and plays `uri` by itself. The same address again starts it over;
  // an empty one stops and reports Idle. Never throws for any of these: a bad address ends
  // in Failed.
  void open(const std::string& uri) override;
  // Takes `uri` without playing it (for a player that does not start by itself): drops what
  // is playing and waits for Play. Stopped, or Idle for an empty address.
  void load(const std::string& uri) override;
  void handle(const PlayerCommand& command) override;
  // Makes the pipeline now rather than at the first address: GStreamer takes tens of
  // milliseconds to load its registry and plugins. Without its playback plugins, the first
  // address ends in Failed (MissingDecoder).
  void prepare() override;

  PlaybackState state() const override;
  int volume() const override;
  bool muted() const override;
  const std::string& uri() const override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace player
