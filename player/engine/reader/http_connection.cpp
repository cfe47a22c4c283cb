#include "player/engine/reader/http_connection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace player::reader {
namespace {

constexpr gsize kReadBytes = 16 * 1024;

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool contains_word(std::string value, std::string_view word) {
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value.find(word) != std::string::npos;
}

// Old servers put any number there; one that does not fit is no length at all.
std::optional<std::uint64_t> content_length(const ResponseHead& head) {
  auto value = head.field("Content-Length");
  if (!value) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), n);
  if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return n;
}

// GIO's socket client reads the proxy settings for the address's scheme, so it is given the
// address rather than a bare host and port.
std::string connect_uri(const Location& location) {
  const bool ipv6 = location.host.find(':') != std::string::npos;
  std::string host = ipv6 ? "[" + location.host + "]" : location.host;
  return location.scheme + "://" + host + ":" + std::to_string(location.port) + "/";
}

std::string request_for(const Location& location, const std::string& user_agent) {
  // Old-style servers send a web page to anything that looks like a browser ("Mozilla...")
  // and the stream to media players; Icy-MetaData asks for the now-playing titles.
  return "GET " + location.target + " HTTP/1.1\r\nHost: " + location.host_field() +
         "\r\nUser-Agent: " + user_agent +
         "\r\nAccept: */*\r\nIcy-MetaData: 1\r\nConnection: close\r\n\r\n";
}

OpenFailure failure_of(const GError* error, std::string_view doing) {
  using Kind = OpenFailure::Kind;
  std::string why = std::string(doing) + ": " + (error ? error->message : "unknown error");
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return {Kind::Cancelled, 0, why};
  if (error && error->domain == G_RESOLVER_ERROR) return {Kind::HostNotFound, 0, why};
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return {Kind::TimedOut, 0, why};
  return {Kind::Unreachable, 0, why};
}

// One hop: connect, ask, read the head. The body's first bytes come back in `body_start`.
std::variant<GObjectPtr<GSocketConnection>, OpenFailure> ask(const Location& location,
                                                             const std::string& user_agent,
                                                             GCancellable* cancellable,
                                                             ResponseHead& head,
                                                             std::string& body_start) {
  GObjectPtr<GSocketClient> client(g_socket_client_new());
  g_socket_client_set_timeout(client.get(),
                              static_cast<guint>(HttpConnection::kConnectTimeout.count()));
  g_socket_client_set_tls(client.get(), location.tls());
  GError* raw_error = nullptr;
  GObjectPtr<GSocketConnection> connection(g_socket_client_connect_to_uri(
      client.get(), connect_uri(location).c_str(), location.port, cancellable, &raw_error));
  GErrorPtr error(raw_error);
  if (!connection) return failure_of(error.get(), "connecting to " + location.host);

  const std::string request = request_for(location, user_agent);
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
  if (!g_output_stream_write_all(out, request.data(), request.size(), nullptr, cancellable,
                                 &raw_error)) {
    error.reset(raw_error);
    return failure_of(error.get(), "sending the request");
  }

  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection.get()));
  ResponseHeadParser parser;
  std::array<char, 4096> buffer;
  for (;;) {
    gssize n = g_input_stream_read(in, buffer.data(), buffer.size(), cancellable, &raw_error);
    if (n < 0) {
      error.reset(raw_error);
      return failure_of(error.get(), "waiting for the answer");
    }
    if (n == 0)
      return OpenFailure{OpenFailure::Kind::BadAnswer, 0, "the server closed without answering"};
    std::string_view got(buffer.data(), static_cast<std::size_t>(n));
    auto result = parser.feed(got);
    if (auto* bad = std::get_if<head::Bad>(&result))
      return OpenFailure{OpenFailure::Kind::BadAnswer, 0, "not an HTTP answer: " + bad->why};
    if (auto* done = std::get_if<head::Done>(&result)) {
      head = std::move(done->head);
      body_start.assign(got.substr(std::min(done->consumed, got.size())));
      return connection;
    }
  }
}

}  // namespace

HttpConnection::Opened HttpConnection::open(const Location& location, const std::string& user_agent,
                                            GCancellable* cancellable) {
  Location at = location;
  for (int hop = 0;; ++hop) {
    ResponseHead head;
    std::string body_start;
    auto asked = ask(at, user_agent, cancellable, head, body_start);
    if (auto* failure = std::get_if<OpenFailure>(&asked)) return std::move(*failure);
    auto& connection = std::get<GObjectPtr<GSocketConnection>>(asked);
    if (head.status >= 200 && head.status < 300)
      return std::unique_ptr<HttpConnection>(
          new HttpConnection(std::move(connection), std::move(head), std::move(body_start)));
    const std::string status_text = std::to_string(head.status) + " " + head.reason;
    auto target = head.field("Location");
    if (!is_redirect(head.status) || !target)
      return OpenFailure{OpenFailure::Kind::HttpError, head.status,
                         "the server answered " + status_text};
    if (hop == kMaxRedirects)
      return OpenFailure{OpenFailure::Kind::HttpError, head.status, "too many redirects"};
    auto next = resolve_redirect(at, *target);
    if (!next)
      return OpenFailure{OpenFailure::Kind::HttpError, head.status,
                         "a redirect to an address that is not http or https: " + *target};
    at = std::move(*next);
  }
}

HttpConnection::HttpConnection(GObjectPtr<GSocketConnection> connection, ResponseHead head,
                               std::string body_start)
    : connection_(std::move(connection)), head_(std::move(head)), pending_(std::move(body_start)) {
  if (auto encoding = head_.field("Transfer-Encoding");
      encoding && contains_word(*encoding, "chunked"))
    chunked_.emplace();
  else
    length_left_ = content_length(head_);
}

ReadStatus HttpConnection::read(std::string& out, std::chrono::seconds timeout,
                                GCancellable* cancellable, std::string& why) {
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
    if (!pending_.empty()) {
      taken.swap(pending_);
      raw = taken;
    } else if (ended_) {
      return ReadStatus::Ended;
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
      if (n == 0) {
        ended_ = true;
        return ReadStatus::Ended;
      }
      raw = std::string_view(buffer.data(), static_cast<std::size_t>(n));
    }
    if (decode(raw, out, why) == ReadStatus::Failed) return ReadStatus::Failed;
    if (!out.empty()) return ReadStatus::Data;
  }
}

// Undoes the transfer's framing; Data with nothing appended when the bytes held framing only.
ReadStatus HttpConnection::decode(std::string_view raw, std::string& out, std::string& why) {
  if (chunked_) {
    switch (chunked_->feed(raw, out)) {
      case ChunkedDecoder::Status::Ok:
        return ReadStatus::Data;
      case ChunkedDecoder::Status::Ended:
        ended_ = true;
        return ReadStatus::Data;
      case ChunkedDecoder::Status::Bad:
        why = "bad chunked encoding: " + chunked_->why();
        return ReadStatus::Failed;
    }
  }
  if (length_left_) {
    raw =
        raw.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(*length_left_, raw.size())));
    *length_left_ -= raw.size();
    if (*length_left_ == 0) ended_ = true;
  }
  out.append(raw);
  return ReadStatus::Data;
}

}  // namespace player::reader
