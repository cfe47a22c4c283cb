#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <gio/gio.h>

#include "player/engine/gst_handles.h"
#include "player/engine/reader/chunked_decoder.h"
#include "player/engine/reader/location.h"
#include "player/engine/reader/response_head.h"

namespace player::reader {

// Why no stream could be had from an address.
struct OpenFailure {
  enum class Kind {
    Cancelled,     // the element is being stopped or flushed
    HostNotFound,  // the name does not resolve
    Unreachable,   // refused, no route, TLS refused the certificate
    TimedOut,      // no connection or no answer in time
    BadAnswer,     // not an HTTP or ICY answer (or a head that never ends)
    HttpError,     // a status that is neither success nor a usable redirect
  };
  Kind kind;
  int http_status = 0;  // the last answer's status; 0 when none came
  std::string why;
};

// What one read of the body brought.
enum class ReadStatus {
  Data,       // bytes were appended
  Ended,      // the server closed, or the announced length or last chunk came
  TimedOut,   // nothing came within the timeout
  Failed,     // a read error (reset, TLS) or a body that is not what its head says
  Cancelled,  // the element is being stopped or flushed
};

// One request and its answer on a connection of its own: GET with our user agent and a request
// for ICY metadata, redirects followed (at most five, http and https only), the body read with
// chunked encoding and Content-Length undone. Proxies come from the system's settings and TLS
// from glib-networking, both through GIO's socket client; certificate errors are never waived.
// Everything blocks, each call ending early when `cancellable` is cancelled: it is meant for a
// streaming thread.
class HttpConnection {
 public:
  static constexpr int kMaxRedirects = 5;
  static constexpr std::chrono::seconds kConnectTimeout{10};

  using Opened = std::variant<std::unique_ptr<HttpConnection>, OpenFailure>;
  static Opened open(const Location& location, const std::string& user_agent,
                     GCancellable* cancellable);

  const ResponseHead& head() const { return head_; }

  // Appends the body's next bytes to `out`, waiting at most `timeout` for some. `why` says what
  // went wrong for TimedOut and Failed.
  ReadStatus read(std::string& out, std::chrono::seconds timeout, GCancellable* cancellable,
                  std::string& why);

 private:
  HttpConnection(GObjectPtr<GSocketConnection> connection, ResponseHead head,
                 std::string body_start);
  ReadStatus decode(std::string_view raw, std::string& out, std::string& why);

  GObjectPtr<GSocketConnection> connection_;
  ResponseHead head_;
  std::string pending_;  // body bytes that came along with the head
  std::optional<ChunkedDecoder> chunked_;
  std::optional<std::uint64_t> length_left_;  // of an announced Content-Length
  bool ended_ = false;
  std::chrono::seconds timeout_{0};
};

}  // namespace player::reader
