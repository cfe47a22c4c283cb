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
  // Where the stream now comes from, after its redirects; `for_good` when they all said so.
  virtual void arrived_at(const Location& where, bool for_good) = 0;
  virtual void title(const std::string& raw) = 0;  // the bytes as the station sent them
  virtual void connection_lost() = 0;              // once per outage, while sound is buffered
  virtual void connection_back() = 0;
};

namespace chunk {
struct Audio {
  std::string bytes;
  bool discontinuous = false;  // not joined to what went before: the decoder must resync
};
// No more bytes: the whole answer came (`complete`), or it ended before the station ever played
// (a web page, a short file sent without its length), or, read as a plain file, the server
// closed a body that had no length.
struct End {
  bool complete = false;
};
struct Cancelled {};  // the element is being stopped or flushed
struct Failed {
  enum class Kind {
    NotFound,
    TimedOut,
    HostNotFound,
    CertificateRejected,
    ProxyRefused,
    ProxyAuthRequired,
    NotHttp,
    Other
  };
  Kind kind;
  std::string message;  // short, for the listener's tooltip
  std::string debug;
};
}  // namespace chunk
using Chunk = std::variant<chunk::Audio, chunk::End, chunk::Cancelled, chunk::Failed>;

// How a reader treats its address.
enum class ReadAs {
  // A live station: it asks for the now-playing titles, and once the station has played, a drop
  // (the server closing, a read error, a stall) is met with a new connection, joined to the old.
  Station,
  // Any other answer (a playlist's entry, a media segment): it ends where its answer ends, and a
  // connection that breaks before that is an error.
  File,
};

// A station's audio bytes, kept flowing across drops. Until the station has played, any fault
// is the answer (a 404, a refusal, a timeout). A complete answer (its announced length, its last
// chunk) is always the end: a finite file is played once. Once a station has played, a drop is
// met at once with a new connection, tried again on the engine's back-off (every 250 ms while the
// drop is young, then less often); the back-off starts over only when a new connection has
// lasted a while, so a server that answers and closes at once is never asked more than a few
// times a second, and less and less often. The new connection's audio is joined to the old where
// the server's burst repeats it, so nothing is heard twice; where it cannot be joined it is marked
// as a discontinuity. ICY metadata is taken out per connection and its titles told. next() blocks;
// it is meant for a streaming thread and ends early on `cancellable`.
class StreamReader {
 public:
  // After this much audio a station has played: from then on a drop is not the answer. It is
  // the burst a stream server sends a new listener (about a second at 128 kbps), so an answer
  // that brings less than that was never a station playing: a short file, an error page.
  static constexpr std::size_t kPlayedBytes = 16 * 1024;
  static constexpr std::chrono::seconds kFirstByteTimeout{10};
  // A station that has played is taken as stalled after twice its longest pause between two
  // reads so far (servers and proxies that send in lumps of a second or two), at least 1 s and
  // at most 4 s, within what the buffer holds.
  static constexpr std::chrono::seconds kShortestStall{1};
  static constexpr std::chrono::seconds kLongestStall{4};
  // A stalled connection is kept open a while in case it comes back to life, then let go, so it
  // does not hold one of the server's listener places.
  static constexpr std::chrono::seconds kStalledKept{10};
  // A connection that lasts this long after a drop has the station back on its feet: its own drop
  // is a new one, and the back-off starts over.
  static constexpr std::chrono::seconds kSteadyAfter{10};
  // Two requests to a server are never closer together than this.
  static constexpr std::chrono::milliseconds kRequestGap{250};
  // How long a new connection's audio may be held to join it to the old.
  static constexpr std::chrono::milliseconds kLongestJoin{500};
  // Whoever plays the sound gives up long before this, when its buffer has run out; this only
  // bounds a reader left alone (gst-launch).
  static constexpr std::chrono::seconds kLongestOutage{60};

  StreamReader(Location location, Request request, ReadAs read_as, ReaderEvents& events);
  ~StreamReader();

  Chunk next(GCancellable* cancellable);

 private:
  using Clock = std::chrono::steady_clock;

  std::optional<Chunk> connect(GCancellable* cancellable);
  std::optional<Chunk> ended(ReadStatus status, const std::string& why);
  std::optional<Chunk> lost(ReadStatus status, const std::string& why);
  std::optional<Chunk> take(std::string_view body);
  std::chrono::seconds stall_timeout() const;
  void note_arrival();

  Location location_;
  Request request_;
  ReadAs read_as_;
  ReaderEvents& events_;

  std::unique_ptr<HttpConnection> connection_;
  std::unique_ptr<HttpConnection> stalled_;  // kept open a while, in case it comes back
  Clock::time_point stalled_since_;
  std::optional<IcyStripper> icy_;
  StreamHistory history_;
  std::size_t passed_ = 0;  // audio bytes passed on
  bool played_ = false;
  bool joining_ = false;  // a new connection's first audio is held to join it to the old
  std::string fresh_;     // that held audio
  Clock::time_point joining_since_;
  Clock::time_point connected_at_;
  bool dropped_before_ = false;
  std::optional<Clock::time_point> down_since_;
  ReconnectBackoff retries_;  // counted from the drop; starts over once steady again
  std::optional<Clock::time_point> last_request_;
  Clock::time_point next_try_;
  std::optional<Clock::time_point> last_arrival_;
  Clock::duration longest_pause_{};
};

}  // namespace player::reader
