#include "player/engine/reader/stream_reader.h"

#include <algorithm>
#include <charconv>
#include <thread>
#include <utility>
#include <vector>

#include <gst/gst.h>

#include "player/engine/reader/text.h"

GST_DEBUG_CATEGORY_STATIC(reader_debug);
#define GST_CAT_DEFAULT reader_debug

namespace player::reader {
namespace {

std::size_t metaint_of(const ResponseHead& head) {
  auto value = head.field("icy-metaint");
  std::size_t n = 0;
  if (!value || std::from_chars(value->data(), value->data() + value->size(), n).ec != std::errc())
    return 0;
  return n;
}

chunk::Failed failed_to_open(const OpenFailure& failure) {
  using Kind = chunk::Failed::Kind;
  switch (failure.kind) {
    case OpenFailure::Kind::HostNotFound:
      return {Kind::HostNotFound, "Could not resolve the server's name", failure.why};
    case OpenFailure::Kind::TimedOut:
      return {Kind::TimedOut, "Connection timed out", failure.why};
    case OpenFailure::Kind::CertificateRejected:
      return {Kind::CertificateRejected, "The server's certificate is not trusted", failure.why};
    case OpenFailure::Kind::ProxyRefused:
      return {Kind::ProxyRefused, "The proxy refused the connection", failure.why};
    case OpenFailure::Kind::ProxyAuthRequired:
      return {Kind::ProxyAuthRequired, "The proxy asks for credentials", failure.why};
    case OpenFailure::Kind::HttpError:
      if (failure.http_status == 404 || failure.http_status == 410)
        return {Kind::NotFound, "Not Found", failure.why};
      return {Kind::Other, "The server refused the stream", failure.why};
    case OpenFailure::Kind::BadAnswer:
      return {Kind::NotHttp, "The server's answer could not be read", failure.why};
    default:
      return {Kind::Other, "Could not connect to the server", failure.why};
  }
}

// A stream server's answer relayed by a web server: its icy- fields came through, and the relay
// chose the chunks. nginx in front of Icecast ends its chunked answer with the last chunk when
// Icecast closes, as when the station's encoder restarts: that is a station dropping, not a file
// that was played to its end.
bool relayed_live_stream(const HttpConnection& connection) {
  if (connection.framing().kind != BodyFraming::Kind::Chunked) return false;
  for (const auto& [name, value] : connection.head().fields)
    if (starts_with_ignoring_case(name, "icy-")) return true;
  return false;
}

// Waits until `when`, or less if `cancellable` is cancelled meanwhile; false if it was.
bool wait_until(GCancellable* cancellable, std::chrono::steady_clock::time_point when) {
  const auto delay =
      std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
  if (delay.count() <= 0) return !g_cancellable_is_cancelled(cancellable);
  GPollFD fd;
  if (cancellable && g_cancellable_make_pollfd(cancellable, &fd)) {
    g_poll(&fd, 1, static_cast<gint>(delay.count()));
    g_cancellable_release_fd(cancellable);
  } else {
    std::this_thread::sleep_for(delay);
  }
  return !g_cancellable_is_cancelled(cancellable);
}

}  // namespace

StreamReader::StreamReader(Location location, Request request, ReadAs read_as, ReaderEvents& events)
    : location_(std::move(location)),
      request_(std::move(request)),
      read_as_(read_as),
      events_(events) {
  GST_DEBUG_CATEGORY_INIT(reader_debug, "sorvantireader", 0, "the stream reader's connections");
}

StreamReader::~StreamReader() = default;

Chunk StreamReader::next(GCancellable* cancellable) {
  for (;;) {
    if (!connection_) {
      if (auto out = connect(cancellable)) return std::move(*out);
      continue;
    }
    std::string body;
    std::string why;
    auto timeout = played_ ? stall_timeout() : kFirstByteTimeout;
    ReadStatus status = connection_->read(body, timeout, cancellable, why);
    GST_LOG("read: %d, %zu bytes", static_cast<int>(status), body.size());
    if (status == ReadStatus::Cancelled) return chunk::Cancelled{};
    if (status == ReadStatus::Data) note_arrival();
    auto out = status == ReadStatus::Data ? take(body) : ended(status, why);
    if (out) return std::move(*out);
  }
}

std::chrono::seconds StreamReader::stall_timeout() const {
  auto twice = std::chrono::ceil<std::chrono::seconds>(2 * longest_pause_);
  return std::clamp<std::chrono::seconds>(twice, kShortestStall, kLongestStall);
}

// The station's own pace, learnt from the pauses between reads that brought something. A new
// connection's first read waits for the server, not for the stream, and is not counted.
void StreamReader::note_arrival() {
  const auto now = Clock::now();
  if (last_arrival_) longest_pause_ = std::max(longest_pause_, now - *last_arrival_);
  last_arrival_ = now;
}

// Opens a connection, or says why there is none; nullopt when there is one, or when it is
// time to try again.
std::optional<Chunk> StreamReader::connect(GCancellable* cancellable) {
  if (down_since_ && Clock::now() - *down_since_ > kLongestOutage)
    return chunk::Failed{chunk::Failed::Kind::Other, "The station did not come back", ""};
  if (stalled_ && Clock::now() - stalled_since_ > kStalledKept) stalled_.reset();
  auto when = next_try_;
  if (last_request_) when = std::max(when, *last_request_ + kRequestGap);
  if (!wait_until(cancellable, when)) return chunk::Cancelled{};
  last_request_ = Clock::now();
  auto opened = HttpConnection::open(location_, request_, cancellable);
  if (auto* failure = std::get_if<OpenFailure>(&opened)) {
    if (failure->kind == OpenFailure::Kind::Cancelled) return chunk::Cancelled{};
    // A certificate refused, or a proxy that wants credentials, does not mend with time.
    const bool hopeless = failure->kind == OpenFailure::Kind::CertificateRejected ||
                          failure->kind == OpenFailure::Kind::ProxyAuthRequired;
    if (!played_ || hopeless) {
      GST_INFO("no stream: %s", failure->why.c_str());
      if (failure->http_status > 0) events_.answered(failure->http_status, nullptr);
      return failed_to_open(*failure);
    }
    // A drop being mended: the server may be back in a moment.
    GST_DEBUG("no new connection yet: %s", failure->why.c_str());
    next_try_ = Clock::now() + retries_.next().delay;
    return std::nullopt;
  }
  connection_ = std::move(std::get<std::unique_ptr<HttpConnection>>(opened));
  connected_at_ = Clock::now();
  stalled_.reset();
  last_arrival_.reset();
  GST_INFO("connected: %d, %zu audio bytes passed on so far", connection_->head().status, passed_);
  events_.answered(connection_->head().status, &connection_->head());
  events_.arrived_at(connection_->location(), connection_->moved_for_good());
  icy_.emplace(metaint_of(connection_->head()));
  if (played_) {
    joining_ = true;
    joining_since_ = Clock::now();
    fresh_.clear();
  }
  return std::nullopt;
}

// The answer ended, or the connection broke.
std::optional<Chunk> StreamReader::ended(ReadStatus status, const std::string& why) {
  // A complete answer is a file, played once; a station never completes its answer.
  const bool live = read_as_ == ReadAs::Station && played_ && relayed_live_stream(*connection_);
  if (status == ReadStatus::Complete && !live) {
    GST_INFO("the whole answer came: %zu audio bytes", passed_);
    return chunk::End{true};
  }
  if (read_as_ == ReadAs::File) {
    // A body without a length of its own ends at the close.
    if (status == ReadStatus::Closed &&
        connection_->framing().kind == BodyFraming::Kind::UntilClose)
      return chunk::End{false};
    return chunk::Failed{
        status == ReadStatus::TimedOut ? chunk::Failed::Kind::TimedOut : chunk::Failed::Kind::Other,
        "The connection broke before the end", why};
  }
  // Less than a stream server's burst is no station that played: that is the answer.
  if (!played_) {
    GST_INFO("the answer ended (%d) before the station played: %s", static_cast<int>(status),
             why.c_str());
    // A web page or a short file ends like this: what it was is for the decoders to say.
    if (status == ReadStatus::Closed) return chunk::End{false};
    if (status == ReadStatus::TimedOut)
      return chunk::Failed{chunk::Failed::Kind::TimedOut, "The server sent nothing: timed out",
                           why};
    return chunk::Failed{chunk::Failed::Kind::Other, "The connection failed", why};
  }
  return lost(status, why);
}

// A station that played dropped: a drop to mend.
std::optional<Chunk> StreamReader::lost(ReadStatus status, const std::string& why) {
  std::optional<Chunk> held;
  if (joining_ && !fresh_.empty()) {
    // It ended before it could be joined: better what it brought than nothing.
    held = chunk::Audio{std::move(fresh_), true};
    history_.append(std::get<chunk::Audio>(*held).bytes);
    passed_ += std::get<chunk::Audio>(*held).bytes.size();
  }
  joining_ = false;
  fresh_.clear();
  if (status == ReadStatus::TimedOut) {
    stalled_ = std::move(connection_);
    stalled_since_ = Clock::now();
  } else {
    connection_.reset();
  }
  GST_INFO("connection lost (%d): %s", static_cast<int>(status), why.c_str());
  const auto now = Clock::now();
  // The first drop, or one after the station was back on its feet for a while, is a new one,
  // tried at once. A connection that ended sooner is the same outage going on.
  if (!dropped_before_ || now - connected_at_ >= kSteadyAfter) {
    retries_.reset();
    retries_.dropped(now);
    next_try_ = now;
  } else {
    next_try_ = now + retries_.next(now).delay;
  }
  dropped_before_ = true;
  if (!down_since_) {
    down_since_ = now;
    events_.connection_lost();
  }
  return held;
}

std::optional<Chunk> StreamReader::take(std::string_view body) {
  std::string audio;
  std::vector<std::string> titles;
  icy_->feed(body, audio, titles);
  for (const auto& title : titles)
    events_.title(title);
  bool discontinuous = false;
  if (joining_) {
    fresh_ += audio;
    // A burst comes at once. Bytes that go on matching what was played at the pace of the
    // stream are no burst but a new encoder starting the same way as the old one did.
    if (history_.needs_more(fresh_) && Clock::now() - joining_since_ < kLongestJoin) {
      GST_LOG("holding %zu bytes", fresh_.size());
      return std::nullopt;
    }
    auto at = history_.splice_point(fresh_);
    GST_INFO("new connection: %zu bytes held, %s", fresh_.size(),
             at ? ("joined after " + std::to_string(*at) + " repeated bytes").c_str()
                : "not found in what went before: a discontinuity");
    audio = at ? fresh_.substr(std::min(*at, fresh_.size())) : std::move(fresh_);
    discontinuous = !at;
    fresh_.clear();
    joining_ = false;
    down_since_.reset();
    events_.connection_back();
  }
  if (audio.empty()) return std::nullopt;
  history_.append(audio);
  passed_ += audio.size();
  if (passed_ >= kPlayedBytes) played_ = true;
  return chunk::Audio{std::move(audio), discontinuous};
}

}  // namespace player::reader
