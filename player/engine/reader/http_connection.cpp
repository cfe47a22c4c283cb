/*
 * Opens an HTTP or HTTPS stream and reads its body, blocking, on the caller's thread. open() runs
 * one hop per address: ask() gets a fresh connection from connect_route, writes a single GET built
 * by request_for, and reads the answer's head with read_head, which steps past 1xx answers. A
 * redirect restarts the loop at the next address, until a 2xx arrives. That connection, its head,
 * its framing and any body bytes read along with the head become an HttpConnection. read() then
 * hands out body bytes, first the leftovers from the head and then fresh reads, each passed
 * through decode() for the framing, until complete_ is set or the server closes.
 */
#include "player/engine/reader/http_connection.h"

#include <algorithm>
#include <array>
#include <utility>

#include "player/engine/reader/connector.h"
#include "player/engine/reader/credentials.h"

namespace player::reader {
namespace {

// Upper bound on the bytes taken from the socket in one pass of read().
constexpr gsize kReadBytes = 16 * 1024;
// Interim answers (103 Early Hints, 100 Continue) a server may send before its answer; a server
// that sends nothing else is given up on well before its heads add up to anything.
constexpr int kMaxInterimAnswers = 20;

// Only these statuses are followed, and only when they carry a Location field; any other 3xx ends
// open() as an HttpError.
bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Decides whether the listener's credentials may go along after a redirect: scheme, host and port
// must all match the address first asked for.
bool same_origin(const Location& a, const Location& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

// Old-style servers send a web page to anything that looks like a browser ("Mozilla...")
// and the stream to media players; Icy-MetaData asks for the now-playing titles.
std::string request_for(const Location& location, const Request& request, const Route& route,
                        const std::string& authorization) {
  // Through a proxy the whole address goes on the request line; to_string() leaves the userinfo
  // out, so credentials travel only in the Authorization field.
  const std::string target = route.absolute_form ? location.to_string() : location.target;
  std::string text = "GET " + target + " HTTP/1.1\r\nHost: " + location.host_field() +
                     "\r\nUser-Agent: " + request.user_agent + "\r\nAccept: */*\r\n";
  if (request.icy_metadata) text += "Icy-MetaData: 1\r\n";
  if (!authorization.empty()) text += "Authorization: " + authorization + "\r\n";
  if (!route.proxy_authorization.empty())
    text += "Proxy-Authorization: " + route.proxy_authorization + "\r\n";
  // Connection: close asks the server to end the connection after this answer, so a body without a
  // length ends when the socket closes, and each hop needs a connection of its own.
  return text + "Connection: close\r\n\r\n";
}

// Cancellation and timeout keep their own kinds; any other error, a null one included, counts as
// Unreachable. The message starts with what was being done.
OpenFailure io_failure(const GError* error, std::string_view doing) {
  using Kind = OpenFailure::Kind;
  std::string why = std::string(doing) + ": " + (error ? error->message : "unknown error");
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return {Kind::Cancelled, 0, why};
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return {Kind::TimedOut, 0, why};
  return {Kind::Unreachable, 0, why};
}

// Reads the answer's head from `in`, past any interim answers. The body's first bytes come back
// in `body_start`.
std::optional<OpenFailure> read_head(GInputStream* in, GCancellable* cancellable,
                                     ResponseHead& head, std::string& body_start) {
  // Held by pointer so that a fresh parser can replace it after each interim answer.
  auto parser = std::make_unique<ResponseHeadParser>();
  int interim = 0;
  std::array<char, 4096> buffer;
  std::string unread;  // bytes after an interim answer, for the next head
  for (;;) {
    if (unread.empty()) {
      GError* raw_error = nullptr;
      gssize n = g_input_stream_read(in, buffer.data(), buffer.size(), cancellable, &raw_error);
      GErrorPtr error(raw_error);
      if (n < 0) return io_failure(error.get(), "waiting for the answer");
      if (n == 0)
        return OpenFailure{OpenFailure::Kind::BadAnswer, 0, "the server closed without answering"};
      // The head may come in pieces: while the parser needs more, the loop comes back here with
      // `unread` empty and reads again.
      unread.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    const std::string got = std::move(unread);
    unread.clear();
    auto result = parser->feed(got);
    if (auto* bad = std::get_if<head::Bad>(&result))
      return OpenFailure{OpenFailure::Kind::BadAnswer, 0, "not an HTTP answer: " + bad->why};
    auto* done = std::get_if<head::Done>(&result);
    if (!done) continue;
    // `consumed` counts the head's bytes in this last piece. What follows is either the next
    // head's start, after an interim answer, or the body's first bytes; the min keeps a count past
    // the piece's end from overrunning it.
    const auto rest = got.substr(std::min(done->consumed, got.size()));
    const int status = done->head.status;
    // Any status outside 100 to 199 is taken as the final answer and ends the loop.
    if (status >= 200 || status < 100) {
      head = std::move(done->head);
      body_start = rest;
      return std::nullopt;
    }
    // 101 would switch protocols, which this reader cannot follow. More than 20 interim answers
    // without a final one are also given up on: the 21st 103 fails.
    if (status == 101 || ++interim > kMaxInterimAnswers)
      return OpenFailure{OpenFailure::Kind::BadAnswer, status,
                         "the server answered " + std::to_string(status) + " and nothing else"};
    parser = std::make_unique<ResponseHeadParser>();
    // The leftover bytes go to the new parser before anything more is read, so a final head that
    // came in the same piece is not lost.
    unread = rest;
  }
}

// One hop: connect, ask, read the head.
std::variant<GObjectPtr<GSocketConnection>, OpenFailure> ask(
    const Location& location, const Request& request, const std::string& authorization,
    GCancellable* cancellable, ResponseHead& head, std::string& body_start) {
  // Each hop gets its own connection, with a 10-second limit on name lookup, connect, proxy and
  // TLS together; the connection is dropped when a redirect is followed.
  auto routed = connect_route(location, HttpConnection::kConnectTimeout, cancellable);
  if (auto* failure = std::get_if<OpenFailure>(&routed)) return std::move(*failure);
  auto& route = std::get<Route>(routed);

  const std::string text = request_for(location, request, route, authorization);
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(route.connection.get()));
  GError* raw_error = nullptr;
  if (!g_output_stream_write_all(out, text.data(), text.size(), nullptr, cancellable, &raw_error)) {
    GErrorPtr error(raw_error);
    return io_failure(error.get(), "sending the request");
  }
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(route.connection.get()));
  // `head` and `body_start` are filled only when no failure comes back.
  if (auto failure = read_head(in, cancellable, head, body_start)) return std::move(*failure);
  // Through a proxy that asks in absolute form, 407 is the proxy's own answer.
  if (route.absolute_form && head.status == 407)
    return OpenFailure{
        OpenFailure::Kind::ProxyAuthRequired, 407,
        "the proxy wants credentials: " + std::to_string(head.status) + " " + head.reason};
  // The connection goes back even for a non-2xx answer; the caller decides from head.status
  // whether to read the body or follow a redirect.
  return std::move(route.connection);
}

}  // namespace

HttpConnection::Opened HttpConnection::open(const Location& location, const Request& request,
                                            GCancellable* cancellable) {
  // `at` walks the redirect chain, while `location` stays the address first asked for, for the
  // credential check below.
  Location at = location;
  // Stays true only while every redirect so far was a 301 or a 308.
  bool for_good = true;
  for (int hop = 0;; ++hop) {
    // The listener's credentials are for the server they named, not for wherever it sends us.
    const std::string authorization =
        basic_credentials(!at.userinfo.empty()        ? at.userinfo
                          : same_origin(at, location) ? location.userinfo
                                                      : std::string());
    ResponseHead head;
    std::string body_start;
    auto asked = ask(at, request, authorization, cancellable, head, body_start);
    if (auto* failure = std::get_if<OpenFailure>(&asked)) return std::move(*failure);
    auto& connection = std::get<GObjectPtr<GSocketConnection>>(asked);
    // Any 2xx is taken as the stream. framing_of decides from the head how its body ends; a string
    // back means the length fields cannot be relied on.
    if (head.status >= 200 && head.status < 300) {
      auto framing = framing_of(head);
      if (auto* bad = std::get_if<std::string>(&framing))
        return OpenFailure{OpenFailure::Kind::BadAnswer, head.status,
                           "the answer's length cannot be trusted: " + *bad};
      std::unique_ptr<HttpConnection> opened(
          new HttpConnection(std::move(connection), std::move(head), std::get<BodyFraming>(framing),
                             std::move(body_start)));
      opened->location_ = std::move(at);
      // With no redirect, hop is 0, so moved_for_good_ stays false even though for_good starts out
      // true.
      opened->moved_for_good_ = hop > 0 && for_good;
      return opened;
    }
    const std::string status_text = std::to_string(head.status) + " " + head.reason;
    // A redirect status without a Location field is an error like any other status.
    auto target = head.field("Location");
    if (!is_redirect(head.status) || !target)
      return OpenFailure{OpenFailure::Kind::HttpError, head.status,
                         "the server answered " + status_text};
    // hop counts the redirects already followed, so with kMaxRedirects at 5, up to five are
    // followed and a redirect in the sixth answer fails.
    if (hop == kMaxRedirects)
      return OpenFailure{OpenFailure::Kind::HttpError, head.status, "too many redirects"};
    auto next = resolve_redirect(at, *target);
    if (!next)
      return OpenFailure{OpenFailure::Kind::HttpError, head.status,
                         "a redirect to an address that is not http or https"};
    // A 301 then a 302 leaves this false; a 301 then a 308 keeps it true.
    for_good = for_good && (head.status == 301 || head.status == 308);
    at = std::move(*next);
  }
}

HttpConnection::HttpConnection(GObjectPtr<GSocketConnection> connection, ResponseHead head,
                               BodyFraming framing, std::string body_start)
    : connection_(std::move(connection)),
      head_(std::move(head)),
      framing_(framing),
      pending_(std::move(body_start)) {
  // Chunked bodies get a decoder and Length bodies count down; UntilClose needs neither and ends
  // only when the server closes.
  if (framing_.kind == BodyFraming::Kind::Chunked) chunked_.emplace();
  if (framing_.kind == BodyFraming::Kind::Length) {
    length_left_ = framing_.length;
    // With a Content-Length of 0 the body is complete before any read, so the first read() returns
    // Complete.
    complete_ = length_left_ == 0;
  }
}

ReadStatus HttpConnection::read(std::string& out, std::chrono::seconds timeout,
                                GCancellable* cancellable, std::string& why) {
  // The socket's timeout is set only when the caller's value changes, so repeated calls with the
  // same timeout leave the socket alone.
  if (timeout != timeout_) {
    timeout_ = timeout;
    g_socket_set_timeout(g_socket_connection_get_socket(connection_.get()),
                         static_cast<guint>(timeout.count()));
  }
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection_.get()));
  std::array<char, kReadBytes> buffer;
  for (;;) {
    std::string taken;
    std::string_view raw;
    // Checked first on every pass, so once the body's end has been decoded, every later call
    // returns Complete without reading.
    if (complete_) {
      return ReadStatus::Complete;
    } else if (!pending_.empty()) {
      // Body bytes that came with the head are decoded before the socket is read; the swap empties
      // pending_, so they are used only once.
      taken.swap(pending_);
      raw = taken;
    } else {
      GError* raw_error = nullptr;
      gssize n = g_input_stream_read(in, buffer.data(), buffer.size(), cancellable, &raw_error);
      GErrorPtr error(raw_error);
      if (n < 0) {
        why = error ? error->message : "read error";
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
          return ReadStatus::Cancelled;
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
          return ReadStatus::TimedOut;
        return ReadStatus::Failed;
      }
      // End of stream: closed() always reports Closed, with a reason that depends on the framing.
      if (n == 0) return closed(why);
      raw = std::string_view(buffer.data(), static_cast<std::size_t>(n));
    }
    if (decode(raw, out, why) == ReadStatus::Failed) return ReadStatus::Failed;
    // This tests `out` as a whole. With an empty `out` on entry, the loop reads on after a piece
    // that held framing only, such as a chunk's size line.
    if (!out.empty()) return ReadStatus::Data;
  }
}

ReadStatus HttpConnection::closed(std::string& why) const {
  switch (framing_.kind) {
    // For an answer without a length, closing is its normal end; the other two cases mean the body
    // was cut short.
    case BodyFraming::Kind::UntilClose:
      why = "the server closed the stream";
      break;
    case BodyFraming::Kind::Length:
      why = "the server closed " + std::to_string(length_left_) + " bytes before the end";
      break;
    case BodyFraming::Kind::Chunked:
      why = "the server closed before the last chunk";
      break;
  }
  return ReadStatus::Closed;
}

// Undoes the transfer's framing; Data with nothing appended when the bytes held framing only.
// Whatever follows the end is not the body's, and is left unread.
ReadStatus HttpConnection::decode(std::string_view raw, std::string& out, std::string& why) {
  // The switch returns in each of the decoder's three cases, so the Length step below never sees a
  // chunked body.
  if (chunked_) {
    switch (chunked_->feed(raw, out)) {
      case ChunkedDecoder::Status::Ok:
        return ReadStatus::Data;
      case ChunkedDecoder::Status::Ended:
        // The last chunk has come, so the next read() returns Complete; any bytes after it are not
        // appended.
        complete_ = true;
        return ReadStatus::Data;
      case ChunkedDecoder::Status::Bad:
        why = "bad chunked encoding: " + chunked_->why();
        return ReadStatus::Failed;
    }
  }
  if (framing_.kind == BodyFraming::Kind::Length) {
    // Clamps to what the length still allows: with 10 bytes left and 16 received, 10 are appended,
    // length_left_ reaches 0, and the other 6 are not appended.
    raw =
        raw.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(length_left_, raw.size())));
    length_left_ -= raw.size();
    if (length_left_ == 0) complete_ = true;
  }
  out.append(raw);
  return ReadStatus::Data;
}

}  // namespace player::reader
