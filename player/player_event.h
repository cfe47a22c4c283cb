#pragma once

#include <chrono>
#include <string>
#include <variant>

// What the engine tells the strip. The strip never sees a GStreamer type; the engine never
// sees a widget. Between them flows only this closed set of small events.
namespace player {

enum class PlaybackState {
  Idle,        // no address: nothing to play
  Connecting,  // address opened, waiting for the server
  Buffering,   // receiving, filling the buffer (see BufferingProgress)
  Playing,
  Paused,
  Stopped,       // the listener stopped it
  Reconnecting,  // the stream dropped; a restart is scheduled (see Reconnecting)
  Failed,        // gave up; see Failure for why
};

// Whether the player is at a station or on its way to it: connecting, buffering, playing or
// about to reconnect.
constexpr bool under_way(PlaybackState state) {
  return state == PlaybackState::Connecting || state == PlaybackState::Buffering ||
         state == PlaybackState::Playing || state == PlaybackState::Reconnecting;
}

enum class FailureReason {
  NotFound,             // the server has no such stream (404)
  ConnectionRefused,    // nobody listens at that address
  HostNotFound,         // the server's name does not resolve
  InvalidAddress,       // not an address a radio can be played from (no host, not http)
  TimedOut,             // the server accepted but sent nothing
  NotAudio,             // the address answers with a web page or something else
  UnreadableStream,     // bytes arrive but are not a stream we can decode
  NoAudioOutput,        // no sound device could be opened
  MissingDecoder,       // the format needs a plugin that is not installed
  CertificateRejected,  // https: the server's certificate is not to be trusted
  ProxyRefused,         // the proxy would not take us to the station, or could not be reached
  ProxyAuthRequired,    // the proxy wants a user and password it did not get
  BadAnswer,            // the server answered, but not as a web server or stream server does
  Other,
};

struct StateChanged {
  PlaybackState state;
};
struct BufferingProgress {
  int percent;  // 0..100
};
struct StationName {
  std::string name;  // from the stream's headers (icy-name), UTF-8
};
struct TitleChanged {
  std::string title;  // now playing (ICY StreamTitle), UTF-8
};
struct Reconnecting {
  int attempt;  // 1 for the first retry
  std::chrono::milliseconds delay;
  // Why the last try ended: the station dropped, or the sound output went away.
  FailureReason cause = FailureReason::Other;
  std::string detail = {};  // what went wrong, for the curious (tooltip)
};
struct Failure {
  FailureReason reason;
  std::string detail;  // for the curious (tooltip), not for the main line
};
struct VolumeChanged {
  int volume;  // 0..100
  bool muted;
};

using PlayerEvent = std::variant<StateChanged, BufferingProgress, StationName, TitleChanged,
                                 Reconnecting, Failure, VolumeChanged>;

}  // namespace player
