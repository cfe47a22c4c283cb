#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <gio/gio.h>

#include "player/engine/gst_handles.h"
#include "player/engine/reader/body_framing.h"
#include "player/engine/reader/chunked_decoder.h"
#include "player/engine/reader/location.h"
#include "player/engine/reader/open_failure.h"
#include "player/engine/reader/response_head.h"

namespace player::reader {

// What one read of the body brought.
enum class ReadStatus {
  Data,       // bytes were appended
  Complete,   // the whole answer came: its announced length, or its last chunk
  Closed,     // the server closed before an end of its own: a stream without length, or cut short
  TimedOut,   // nothing came within the timeout
  Failed,     // a read error (reset, TLS) or a body that is not what its head says
  Cancelled,  // the element is being stopped or flushed
};

// How to ask.
struct Request {
  std::string user_agent;
  bool icy_metadata = false;  // ask for the now-playing titles in the stream
};

// One request and its answer on a connection of its own: GET with our user agent, redirects
// followed (at most five, http and https only), interim answers (1xx) passed over, the body read
// with chunked encoding and Content-Length undone. Credentials written in the address go to that
// server only, as Basic authorization. Proxies come from the system's settings and TLS from
// glib-networking (connector.h); certificate errors are never waived. Everything blocks, each call
// ending early when `cancellable` is cancelled: it is meant for a streaming thread.
class HttpConnection {
 public:
  static constexpr int kMaxRedirects = 5;
  static constexpr std::chrono::seconds kConnectTimeout{10};

  using Opened = std::variant<std::unique_ptr<HttpConnection>, OpenFailure>;
  static Opened open(const Location& location, const Request& request, GCancellable* cancellable);

  const ResponseHead& head() const { return head_; }
  // Where the answer came from: the address asked for, or where its redirects led.
  const Location& location() const { return location_; }
  // Whether every redirect on the way said the move was for good (301, 308); false with none.
  bool moved_for_good() const { return moved_for_good_; }
  const BodyFraming& framing() const { return framing_; }

  // Appends the body's next bytes to `out`, waiting at most `timeout` for some. `why` says what
  // went wrong for TimedOut and Failed, and how Closed came.
  ReadStatus read(std::string& out, std::chrono::seconds timeout, GCancellable* cancellable,
                  std::string& why);

 private:
  HttpConnection(GObjectPtr<GSocketConnection> connection, ResponseHead head, BodyFraming framing,
                 std::string body_start);
  ReadStatus decode(std::string_view raw, std::string& out, std::string& why);
  ReadStatus closed(std::string& why) const;

  GObjectPtr<GSocketConnection> connection_;
  ResponseHead head_;
  Location location_;
  bool moved_for_good_ = false;
  BodyFraming framing_;
  std::string pending_;  // body bytes that came along with the head
  std::optional<ChunkedDecoder> chunked_;
  std::uint64_t length_left_ = 0;  // of an announced Content-Length
  bool complete_ = false;
  std::chrono::seconds timeout_{0};
};

}  // namespace player::reader
