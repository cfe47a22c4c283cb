#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <gio/gio.h>

#include "player/engine/reader/http_connection.h"
#include "player/engine/reader/icy_metadata.h"
#include "player/engine/reader/location.h"
#include "player/engine/reader/splice.h"
#include "player/engine/reconnect_backoff.h"

namespace player::reader {

// What the reader tells as it goes, on the thread that reads.
class ReaderEvents {
 public:
  virtual ~ReaderEvents() = default;
  // A server answered (a failure's status too); `head` is null when no answer came.
  virtual void answered(int status, const ResponseHead* head) = 0;
  virtual void title(const std::string& raw) = 0;  // the bytes as the station sent them
  virtual void connection_lost() = 0;              // once per outage, while sound is buffered
  virtual void connection_back() = 0;
};

namespace chunk {
struct Audio {
  std::string bytes;
  bool discontinuous = false;  // not joined to what went before: the decoder must resync
};
struct End {};        // the station's answer is over before it ever played: no more bytes
struct Cancelled {};  // the element is being stopped or flushed
struct Failed {
  enum class Kind { NotFound, TimedOut, HostNotFound, Other };
  Kind kind;
  std::string message;  // short, for the listener's tooltip
  std::string debug;
};
}  // namespace chunk
using Chunk = std::variant<chunk::Audio, chunk::End, chunk::Cancelled, chunk::Failed>;

// A station's audio bytes, kept flowing across drops. Until the station has played, any fault
// is the answer (a 404, a refusal, a timeout); once it has, a drop (the server closing, a read
// error, or a second without a byte) is met at once with a new connection, tried again on the
// engine's back-off (every 250 ms while the drop is young, then less often). The new connection's
// audio is joined to the old where the server's burst repeats it, so nothing is heard twice; where
// it cannot be joined it is marked as a discontinuity. ICY metadata is taken out per connection and
// its titles told. next() blocks; it is meant for a streaming thread and ends early on
// `cancellable`.
class StreamReader {
 public:
  // After this much audio a station has played: from then on a drop is not the answer.
  static constexpr std::size_t kPlayedBytes = 16 * 1024;
  static constexpr std::chrono::seconds kFirstByteTimeout{10};
  static constexpr std::chrono::seconds kStallTimeout{1};
  // How long a new connection's audio may be held to join it to the old.
  static constexpr std::chrono::milliseconds kLongestJoin{500};
  // Whoever plays the sound gives up long before this, when its buffer has run out; this only
  // bounds a reader left alone (gst-launch).
  static constexpr std::chrono::seconds kLongestOutage{60};

  StreamReader(Location location, std::string user_agent, ReaderEvents& events);
  ~StreamReader();

  Chunk next(GCancellable* cancellable);

 private:
  std::optional<Chunk> connect(GCancellable* cancellable);
  std::optional<Chunk> lost(ReadStatus status, const std::string& why);
  std::optional<Chunk> take(std::string_view body);

  Location location_;
  std::string user_agent_;
  ReaderEvents& events_;

  std::unique_ptr<HttpConnection> connection_;
  std::unique_ptr<HttpConnection> stalled_;  // kept open until its replacement answers
  std::optional<IcyStripper> icy_;
  StreamHistory history_;
  std::size_t passed_ = 0;  // audio bytes passed on
  bool played_ = false;
  bool joining_ = false;  // a new connection's first audio is held to join it to the old
  std::string fresh_;     // that held audio
  std::chrono::steady_clock::time_point joining_since_;
  std::optional<std::chrono::steady_clock::time_point> down_since_;
  ReconnectBackoff retries_;  // counted from down_since_
};

}  // namespace player::reader
