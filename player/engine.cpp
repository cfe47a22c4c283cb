/*
 * Drives one GStreamer playbin from the listener's commands and turns what its bus says into
 * PlayerEvents. open, load and the commands set wanted_; start_go checks the address and starts
 * the back-off count over, then start_attempt makes one try, and halt is the shared way down that
 * cancels the retry timer and stops the pipeline. Each bus message is read into a bus::Note and
 * sent by its type to an on_note overload, and each overload first drops notes when no sound is
 * wanted or the current try is already over (try_over_). The first error or end of stream of a try
 * goes to stream_lost, which either schedules a reconnect, only once reached_ holds, or reports
 * Failed.
 */
#include "player/engine.h"

#include <algorithm>
#include <utility>

namespace player {
namespace {

// Adds what the try saw to the report's message: "could not read" with HTTP status 404 and caps
// text/html becomes "could not read (HTTP 404) (text/html)". A zero status or empty caps adds
// nothing.
std::string detail_of(const ErrorReport& report, const AttemptClues& clues) {
  std::string detail = report.message;
  if (clues.http_status > 0) detail += " (HTTP " + std::to_string(clues.http_status) + ")";
  if (!clues.missing_caps.empty()) detail += " (" + clues.missing_caps + ")";
  return detail;
}

// Failures that another try cannot mend.
bool hopeless(FailureReason reason) {
  // A reason listed here ends the go in Failed even after the station has played; any other reason
  // is retried once reached_ holds.
  return reason == FailureReason::NoAudioOutput || reason == FailureReason::MissingDecoder ||
         reason == FailureReason::NotAudio;
}

// An address with a scheme, and a host where the scheme needs one ("http:///" has none).
// GStreamer's HTTP source only complains loudly about such addresses, so they never get there.
bool usable_address(const std::string& uri) {
  GstUriPtr parsed(gst_uri_from_string(uri.c_str()));
  if (!parsed || !gst_uri_get_scheme(parsed.get())) return false;
  std::string scheme = gst_uri_get_scheme(parsed.get());
  const char* host = gst_uri_get_host(parsed.get());
  bool needs_host = scheme == "http" || scheme == "https" || scheme == "icy" || scheme == "icyx";
  return !needs_host || (host && *host);
}

}  // namespace

// watch_ is declared after playbin_, so the bus it watches already exists when it is built. Volume
// and mute go to the pipeline at once, so the first play already uses 50 and unmuted.
Engine::Engine(Listener listener)
    : listener_(std::move(listener)),
      watch_(playbin_.bus(), [this](GstMessage* message) { on_bus_message(message); }) {
  playbin_.set_volume(volume_);
  playbin_.set_muted(muted_);
}

Engine::~Engine() {
  // Stops the pipeline before the members are destroyed; watch_ is then dropped before playbin_,
  // so no bus message reaches this object while it is torn down.
  halt();
}

// Station and title are cleared first, and their "" events are told only if they were set, so they
// come before any state event of the new address.
void Engine::open(const std::string& uri) {
  uri_ = uri;
  set_station("");
  set_title("");
  if (uri_.empty()) {
    wanted_ = false;
    halt();
    set_state(PlaybackState::Idle);
    return;
  }
  // start_go runs even when uri equals the old uri_: giving the same address again restarts it.
  start_go();
}

// The same reset as open, but it never starts. With wanted_ false, any note the old pipeline still
// posts after halt is ignored.
void Engine::load(const std::string& uri) {
  uri_ = uri;
  set_station("");
  set_title("");
  wanted_ = false;
  halt();
  set_state(uri_.empty() ? PlaybackState::Idle : PlaybackState::Stopped);
}

void Engine::handle(const PlayerCommand& command) {
  // Picks the command's alternative at compile time; an alternative not listed here does nothing.
  std::visit(
      [this](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, Play>)
          play();
        else if constexpr (std::is_same_v<C, Pause>)
          pause();
        else if constexpr (std::is_same_v<C, Stop>)
          stop();
        else if constexpr (std::is_same_v<C, SetVolume>)
          set_volume(c.volume);
        else if constexpr (std::is_same_v<C, SetMuted>)
          set_muted(c.muted);
      },
      command);
}

void Engine::play() {
  if (uri_.empty() || wanted_) return;  // nothing to play, or already at it
  start_go();
}

void Engine::pause() {
  // Pause acts only while sound is wanted. It lets go of the stream entirely, so a later Play goes
  // through start_go and a fresh connection, not a resume.
  if (!wanted_) return;
  wanted_ = false;
  halt();
  set_state(PlaybackState::Paused);
}

void Engine::stop() {
  // Stop always halts, even when idle. With no address the state stays as it is (Idle) instead of
  // turning to Stopped.
  wanted_ = false;
  halt();
  if (!uri_.empty()) set_state(PlaybackState::Stopped);
}

void Engine::set_volume(int volume) {
  // Values are clamped: 150 becomes 100 and -5 becomes 0. The event is emitted even when nothing
  // changed, and set_muted does the same.
  volume_ = std::clamp(volume, 0, 100);
  playbin_.set_volume(volume_);
  emit(VolumeChanged{volume_, muted_});
}

void Engine::set_muted(bool muted) {
  muted_ = muted;
  playbin_.set_muted(muted_);
  emit(VolumeChanged{volume_, muted_});
}

void Engine::start_go() {
  // A bad address fails the go at once with HostNotFound and never reaches GStreamer. The check
  // runs only here, so the retries of a reached address skip it.
  if (!usable_address(uri_)) {
    wanted_ = false;
    halt();
    set_state(PlaybackState::Failed);
    emit(Failure{FailureReason::HostNotFound, "not a usable address: " + uri_});
    return;
  }
  // A fresh go: with reached_ false, an error before the first PLAYING fails outright, and the
  // back-off count starts over.
  wanted_ = true;
  reached_ = false;
  backoff_.reset();
  reconnect_timer_.cancel();
  start_attempt();
}

void Engine::start_attempt() {
  // Per-try state starts over. Clearing try_over_ lets this try's first error count, and dropping
  // clues_ keeps the last try's HTTP status or caps out of this try's failure text.
  try_over_ = false;
  buffering_ = false;
  clues_ = {};
  // Announced before the start: the start itself may already fail (an unusable address).
  set_state(PlaybackState::Connecting);
  playbin_.start(uri_);
}

void Engine::halt() {
  // Cancelling the pending reconnect keeps any try from starting after a stop or pause. Clearing
  // buffering_ keeps a later PLAYING note from being ignored.
  reconnect_timer_.cancel();
  buffering_ = false;
  playbin_.stop();
}

void Engine::on_bus_message(GstMessage* message) {
  // bus::read yields one variant alternative and the visit picks the matching on_note overload;
  // std::monostate stands for messages the engine does not act on.
  std::visit([this](const auto& note) { on_note(note); }, bus::read(message, playbin_.element()));
}

void Engine::on_note(const bus::Error& error) {
  if (!wanted_ || try_over_) return;
  try_over_ = true;
  // failure_reason_of classifies using both the report and the clues this try gathered (HTTP
  // status, missing caps).
  FailureReason reason = failure_reason_of(error.report, clues_);
  stream_lost(reason, detail_of(error.report, clues_));
}

void Engine::on_note(const bus::AudioOutputWarning& warning) {
  // Playing on into a silent stand-in sink would show "playing" to a listener who hears
  // nothing: say what is wrong instead.
  if (!wanted_ || try_over_) return;
  // The try is marked over first, so NoAudioOutput is reported once even if the sink warns again.
  try_over_ = true;
  stream_lost(FailureReason::NoAudioOutput, warning.report.message);
}

void Engine::on_note(const bus::EndOfStream&) {
  if (!wanted_ || try_over_) return;
  try_over_ = true;
  // A live stream has no end: the server went away or closed on us.
  stream_lost(FailureReason::UnreadableStream, "the stream ended");
}

void Engine::stream_lost(FailureReason reason, const std::string& detail) {
  // halt runs before the decision, so the failed pipeline is down either way. A reconnect needs a
  // station that reached PLAYING in this go and a reason that is not hopeless; backoff_.next then
  // gives the attempt number and the delay for the timer. Otherwise wanted_ is dropped so later
  // notes are ignored, and Failed is told before the Failure event.
  halt();
  if (reached_ && !hopeless(reason)) {
    auto next = backoff_.next();
    set_state(PlaybackState::Reconnecting);
    emit(Reconnecting{next.attempt, next.delay});
    reconnect_timer_.start(next.delay, [this] { on_reconnect_due(); });
    return;
  }
  wanted_ = false;
  set_state(PlaybackState::Failed);
  emit(Failure{reason, detail});
}

void Engine::on_reconnect_due() {
  // Starts another try, not a new go: reached_ and the back-off count are kept, so if this try
  // fails too the next, longer delay follows.
  if (wanted_) start_attempt();
}

void Engine::on_note(const bus::Buffering& buffering) {
  // A BUFFERING can trail an error or a stop; it must not start anything again.
  if (!wanted_ || try_over_) return;
  // Below 100 the sound is held only once (buffering_ guards the hold) and every reading is
  // reported. At 100 the hold is released only if one was taken. Example: readings of 40, 80 and
  // 100 give a hold, Buffering, progress 40 and 80, then progress 100 and a release.
  int percent = std::clamp(buffering.percent, 0, 100);
  if (percent < 100) {
    if (!buffering_) {
      buffering_ = true;
      playbin_.hold(true);
    }
    set_state(PlaybackState::Buffering);
    emit(BufferingProgress{percent});
    return;
  }
  if (buffering_) {
    buffering_ = false;
    emit(BufferingProgress{100});
    playbin_.hold(false);
  }
}

void Engine::on_note(const bus::PipelineState& state) {
  // A PLAYING that comes while the sound is held for the buffer is ignored; once the hold ends,
  // the pipeline's return to PLAYING reports Playing. Reaching PLAYING sets reached_, so later
  // drops are retried, and starts the back-off count over.
  if (!wanted_ || try_over_ || buffering_) return;
  if (state.state == GST_STATE_PLAYING) {
    reached_ = true;
    backoff_.reset();
    set_state(PlaybackState::Playing);
  }
}

void Engine::on_note(const bus::Tags& tags) {
  if (!wanted_ || try_over_) return;
  // An empty station tag never replaces a known name, but an empty title is passed on and clears
  // the title.
  if (tags.station && !tags.station->empty()) set_station(*tags.station);
  if (tags.title) set_title(*tags.title);
}

void Engine::on_note(const bus::HttpAnswer& answer) {
  if (!wanted_ || try_over_) return;
  // The status is kept for the failure text, and a non-empty icy-name header names the station.
  clues_.http_status = answer.status;
  if (!answer.station_name.empty()) set_station(answer.station_name);
}

void Engine::on_note(const bus::MissingPlugin& missing) {
  if (!wanted_ || try_over_) return;
  // Only the first missing media type of a try is kept.
  if (clues_.missing_caps.empty()) clues_.missing_caps = missing.caps;
}

void Engine::set_state(PlaybackState state) {
  // Connecting is told every time: the same address given again is a new start.
  if (state == state_ && state != PlaybackState::Connecting) return;
  state_ = state;
  emit(StateChanged{state});
}

void Engine::set_station(const std::string& name) {
  // Events are sent only on a change, so open's clearing says nothing when nothing was shown.
  if (name == station_) return;
  station_ = name;
  emit(StationName{name});
}

void Engine::set_title(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  emit(TitleChanged{title});
}

void Engine::emit(const PlayerEvent& event) {
  // With no listener, events are dropped.
  if (listener_) listener_(event);
}

}  // namespace player
