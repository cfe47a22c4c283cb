#include "player/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gst/gst.h>

#include "player/engine/bus_note.h"
#include "player/engine/bus_watch.h"
#include "player/engine/cushion.h"
#include "player/engine/failure_reason_of.h"
#include "player/engine/gst_handles.h"
#include "player/engine/one_shot_timer.h"
#include "player/engine/playbin.h"
#include "player/engine/reader/location.h"
#include "player/engine/reconnect_backoff.h"

namespace player {
namespace {

std::string detail_of(const ErrorReport& report, const AttemptClues& clues) {
  std::string detail = report.message;
  if (clues.http_status > 0) detail += " (HTTP " + std::to_string(clues.http_status) + ")";
  if (!clues.missing_caps.empty()) detail += " (" + clues.missing_caps + ")";
  return detail;
}

// Failures that another try cannot mend. A lost sound output is not one of them: when the
// desktop's sound service restarts, the sound server goes away under a playing station (the
// output posts "pa_stream_writable_size() failed: Connection terminated" as an error) and is
// back a moment later; each new try opens the output afresh and finds it again.
bool hopeless(FailureReason reason) {
  return reason == FailureReason::MissingDecoder || reason == FailureReason::NotAudio ||
         reason == FailureReason::CertificateRejected || reason == FailureReason::ProxyAuthRequired;
}

// An address the HTTP source can take: an http(s) or icy scheme and a host ("http:///" has
// none). GStreamer only complains loudly about anything else, so it never gets there.
bool usable_address(const std::string& uri) {
  GstUriPtr parsed(gst_uri_from_string(uri.c_str()));
  if (!parsed || !gst_uri_get_scheme(parsed.get())) return false;
  const std::string scheme = gst_uri_get_scheme(parsed.get());
  const char* host = gst_uri_get_host(parsed.get());
  const bool http_like =
      scheme == "http" || scheme == "https" || scheme == "icy" || scheme == "icyx";
  return http_like && host && *host;
}

// How long a try may hold the sound to fill its buffer. Normally it fills within a second (the
// server's burst), and a stalled connection ends by the source's own 10 s timeout, which this
// leaves to come first. But when bytes keep coming and none of them is sound (a stream that
// turns to garbage half-way), the parser throws them all away as they arrive: the buffer
// hovers at 0-5 % forever and no error ever comes. Such a try is over.
constexpr std::chrono::seconds kLongestBuffering{12};

// How full the buffer must be to play again after the sound ran out in a drop: a tenth of it
// (0.35 s). A station that is back after a long outage sends no burst to fill the whole buffer
// at once, and waiting for it in real time would add its length to the silence.
constexpr int kResumePercent = 10;

// How often the buffer's fill is read to steer the tempo while the sound plays.
constexpr std::chrono::seconds kSteerEvery{1};
// The first reading comes this long after the sound starts, when a station's burst has arrived
// and filled the buffer: such a station never leaves its own tempo.
constexpr std::chrono::seconds kFirstSteer{2};
// Readings in a row with the sound standing still before it counts as run out.
constexpr int kStillReadings = 2;

// How long a try must play before its station counts as back on its feet and the back-off starts
// over. A server that answers with a little sound and then ends (every time) must not be asked
// again every quarter of a second for ever.
constexpr std::chrono::seconds kSteadyAfter{10};

}  // namespace

// What the listener wants, one try at a time, and what the pipeline's bus says of it.
class Engine::Impl {
 public:
  explicit Impl(Listener listener);
  ~Impl() { halt(); }

  void open(const std::string& uri);
  void load(const std::string& uri);
  void handle(const PlayerCommand& command);
  // Makes the pipeline if it is not there yet; false, and why in pipeline_error_, when it
  // cannot be made.
  bool prepare();

  PlaybackState state() const { return state_; }
  int volume() const { return volume_; }
  bool muted() const { return muted_; }
  const std::string& uri() const { return uri_; }

 private:
  void play();
  void pause();
  void stop();
  void set_volume(int volume);
  void set_muted(bool muted);

  void start_go();       // a fresh go at the address: retries start over
  void start_attempt();  // one try at the address
  void halt();           // no sound, no connection, no pending retry

  void on_bus_message(GstMessage* message);
  void on_note(const bus::Error& error);
  void on_note(const bus::AudioOutputWarning& warning);
  void on_note(const bus::Buffering& buffering);
  void on_note(const bus::PipelineState& state);
  void on_note(const bus::Tags& tags);
  void on_note(const bus::HttpAnswer& answer);
  void on_note(const bus::MissingPlugin& missing);
  void on_note(const bus::EndOfStream&);
  void on_note(const bus::ReaderConnection& connection);
  void on_note(const bus::AnswerComplete&);
  void on_note(const std::monostate&) {}

  bool output_lost();
  void stream_lost(FailureReason reason, const std::string& detail);
  void on_reconnect_due();
  void on_buffering_too_long();
  void sound_ran_out_in_drop();
  bool still_filling(int percent);
  void hold_for_buffer(int percent);
  bool sound_stands_still();
  void steer_tempo();

  void set_state(PlaybackState state);
  void set_station(const std::string& name);
  void set_title(const std::string& title);
  void emit(const PlayerEvent& event);

  // The pipeline and the watch on its bus. Made when first needed, or sooner once the
  // program's window is up and the loop has nothing else to do: loading GStreamer's registry
  // and plugins would otherwise be a sixth of the program's start.
  struct Pipeline {
    explicit Pipeline(Impl& impl)
        : watch(playbin.bus(), [&impl](GstMessage* message) { impl.on_bus_message(message); }) {}
    Playbin playbin;
    BusWatch watch;  // after playbin: dropped first, so no message comes in during teardown
  };
  Playbin& playbin();  // throws std::runtime_error when GStreamer's playback plugins are missing

  Listener listener_;
  std::unique_ptr<Pipeline> pipeline_;
  std::string pipeline_error_;  // why the pipeline could not be made
  OneShotTimer reconnect_timer_;
  OneShotTimer buffering_timer_;  // runs while the sound is held for the buffer
  OneShotTimer steady_timer_;     // runs while a try plays, until it has played kSteadyAfter
  OneShotTimer steer_timer_;      // the next reading of the buffer's fill
  Cushion cushion_;
  ReconnectBackoff backoff_;

  std::string uri_;
  PlaybackState state_ = PlaybackState::Idle;
  bool wanted_ = false;        // the listener wants sound from uri_
  bool reached_ = false;       // uri_ played in this go: a drop is retried
  bool try_over_ = false;      // this try ended (error or end of stream): ignore its stragglers
  bool buffering_ = false;     // sound held while the buffer refills
  bool reader_down_ = false;   // the stream reader is mending a drop in this try
  bool out_in_drop_ = false;   // ...and the sound ran out meanwhile: the next try takes over
  bool resuming_ = false;      // after a drop: played at kResumePercent until the buffer is full
  bool renew_output_ = false;  // the sound output failed: the next try makes a new pipeline
  bool filling_ = false;       // the buffer has not yet been full in this try
  std::optional<gint64> last_position_;  // of the sound, at the last reading of the buffer
  int still_readings_ = 0;               // readings since the sound last moved on
  AttemptClues clues_;                   // what this try saw before an error
  std::string output_warning_;           // what the sound output first warned of in this try
  std::string station_;
  std::string title_;
  int volume_ = 50;
  bool muted_ = false;
};

Engine::Impl::Impl(Listener listener) : listener_(std::move(listener)) {}

bool Engine::Impl::prepare() {
  try {
    playbin();
    return true;
  } catch (const std::exception& e) {
    pipeline_error_ = e.what();
    return false;
  }
}

Playbin& Engine::Impl::playbin() {
  if (!pipeline_) {
    pipeline_ = std::make_unique<Pipeline>(*this);
    pipeline_->playbin.set_volume(volume_);
    pipeline_->playbin.set_muted(muted_);
  }
  return pipeline_->playbin;
}

void Engine::Impl::open(const std::string& uri) {
  uri_ = uri;
  set_station("");
  set_title("");
  if (uri_.empty()) {
    wanted_ = false;
    halt();
    set_state(PlaybackState::Idle);
    return;
  }
  start_go();
}

void Engine::Impl::load(const std::string& uri) {
  uri_ = uri;
  set_station("");
  set_title("");
  wanted_ = false;
  halt();
  set_state(uri_.empty() ? PlaybackState::Idle : PlaybackState::Stopped);
}

void Engine::Impl::handle(const PlayerCommand& command) {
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

void Engine::Impl::play() {
  if (uri_.empty() || wanted_) return;  // nothing to play, or already at it
  start_go();
}

void Engine::Impl::pause() {
  if (!wanted_) return;
  wanted_ = false;
  halt();
  set_state(PlaybackState::Paused);
}

void Engine::Impl::stop() {
  wanted_ = false;
  halt();
  if (!uri_.empty()) set_state(PlaybackState::Stopped);
}

void Engine::Impl::set_volume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
  if (pipeline_) pipeline_->playbin.set_volume(volume_);
  emit(VolumeChanged{volume_, muted_});
}

void Engine::Impl::set_muted(bool muted) {
  muted_ = muted;
  if (pipeline_) pipeline_->playbin.set_muted(muted_);
  emit(VolumeChanged{volume_, muted_});
}

void Engine::Impl::start_go() {
  // GStreamer reads the address too. Without its playback plugins nothing can play.
  if (!prepare()) {
    wanted_ = false;
    set_state(PlaybackState::Failed);
    emit(Failure{FailureReason::MissingDecoder, pipeline_error_});
    return;
  }
  if (!usable_address(uri_)) {
    wanted_ = false;
    halt();
    set_state(PlaybackState::Failed);
    emit(Failure{FailureReason::InvalidAddress,
                 "not a usable address: " + reader::without_credentials(uri_)});
    return;
  }
  wanted_ = true;
  reached_ = false;
  resuming_ = false;
  backoff_.reset();
  reconnect_timer_.cancel();
  start_attempt();
}

void Engine::Impl::start_attempt() {
  try_over_ = false;
  buffering_ = false;
  reader_down_ = false;
  out_in_drop_ = false;
  buffering_timer_.cancel();
  filling_ = true;
  last_position_.reset();
  still_readings_ = 0;
  cushion_.reset();
  clues_ = {};
  output_warning_.clear();
  // Announced before the start: the start itself may already fail (an unusable address).
  set_state(PlaybackState::Connecting);
  if (renew_output_) {
    pipeline_.reset();
    renew_output_ = false;
  }
  playbin().start(uri_);
}

void Engine::Impl::halt() {
  reconnect_timer_.cancel();
  buffering_timer_.cancel();
  steady_timer_.cancel();
  steer_timer_.cancel();
  buffering_ = false;
  if (pipeline_) {
    pipeline_->playbin.stop();
    pipeline_->playbin.set_tempo(1.0);
  }
}

void Engine::Impl::on_bus_message(GstMessage* message) {
  std::visit([this](const auto& note) { on_note(note); },
             bus::read(message, pipeline_->playbin.element()));
}

void Engine::Impl::on_note(const bus::Error& error) {
  if (!wanted_ || try_over_) return;
  try_over_ = true;
  FailureReason reason = failure_reason_of(error.report, clues_);
  std::string detail = detail_of(error.report, clues_);
  // An output with no device takes no format at all: GStreamer then finds no decoder to link
  // ("missing a plug-in") or a stream that cannot be negotiated, whatever the station sends.
  if (reason != FailureReason::NoAudioOutput && playbin().has_no_output_device()) {
    reason = FailureReason::NoAudioOutput;
    detail = "the sound server has no output to play on (" + detail + ")";
  }
  stream_lost(reason, detail);
}

void Engine::Impl::on_note(const bus::AudioOutputWarning& warning) {
  if (!wanted_ || try_over_) return;
  if (output_warning_.empty()) output_warning_ = warning.report.message;
  output_lost();
}

// With no sound server, the automatic output warns and then plays into a silent stand-in:
// showing "playing" then would leave a listener who hears nothing wondering why. Any other
// warning of the output (a resync, late buffers dropped) leaves the sound as it is. The
// stand-in may be put in only after its warning arrives, so this is asked again once the
// pipeline plays.
bool Engine::Impl::output_lost() {
  if (output_warning_.empty() || !playbin().plays_into_stand_in()) return false;
  try_over_ = true;
  stream_lost(FailureReason::NoAudioOutput, output_warning_);
  return true;
}

void Engine::Impl::on_note(const bus::EndOfStream&) {
  if (!wanted_ || try_over_) return;
  try_over_ = true;
  // A finite file played to its end: it is over, and asking for it again would only repeat it.
  if (clues_.answer_complete && reached_) {
    wanted_ = false;
    halt();
    set_state(PlaybackState::Stopped);
    return;
  }
  // A live stream has no end: the server went away or closed on us.
  stream_lost(FailureReason::UnreadableStream, "the stream ended");
}

void Engine::Impl::on_note(const bus::ReaderConnection& connection) {
  // Once the sound ran out, the next try takes over and this pipeline has nothing more to say.
  if (!wanted_ || try_over_ || out_in_drop_) return;
  reader_down_ = connection.lost;
  // The back-off counts from the drop; a drop mended before anyone heard it is over.
  if (connection.lost)
    backoff_.dropped(ReconnectBackoff::Clock::now());
  else
    backoff_.reset();
}

void Engine::Impl::on_note(const bus::AnswerComplete&) {
  if (!wanted_ || try_over_) return;
  clues_.answer_complete = true;
}

void Engine::Impl::stream_lost(FailureReason reason, const std::string& detail) {
  halt();
  // The pipeline keeps its sound output between tries, and an output that lost its device
  // stays without one even when the desktop has another by now: the next try makes it anew.
  // An output is not back in a quarter of a second, and each try asks the station again: such
  // tries go at the slow pace (1 s, doubling up to 10 s) from the first.
  if (reason == FailureReason::NoAudioOutput) {
    renew_output_ = true;
    backoff_.dropped(ReconnectBackoff::Clock::now() - ReconnectBackoff::kQuickFor);
  }
  if (reached_ && !hopeless(reason)) {
    auto next = backoff_.next();
    set_state(PlaybackState::Reconnecting);
    emit(Reconnecting{next.attempt, next.delay, reason, detail});
    reconnect_timer_.start(next.delay, [this] { on_reconnect_due(); });
    return;
  }
  wanted_ = false;
  set_state(PlaybackState::Failed);
  emit(Failure{reason, detail});
}

void Engine::Impl::on_reconnect_due() {
  if (!wanted_) return;
  start_attempt();
  resuming_ = true;
}

void Engine::Impl::on_note(const bus::Buffering& buffering) {
  // A BUFFERING can trail an error or a stop; it must not start anything again.
  if (!wanted_ || try_over_) return;
  int percent = std::clamp(buffering.percent, 0, 100);
  if (out_in_drop_) return;  // this pipeline is done with: the next try starts another
  if (still_filling(percent)) return;
  if (percent < 100 && reader_down_) {
    sound_ran_out_in_drop();
    return;
  }
  if (percent < (resuming_ ? kResumePercent : 100)) {
    hold_for_buffer(percent);
    return;
  }
  // Played again at a low level, the buffer goes on filling; no hold until it has been full.
  if (percent == 100) resuming_ = false;
  if (buffering_) {
    buffering_ = false;
    buffering_timer_.cancel();
    emit(BufferingProgress{100});
    playbin().hold(false);
  }
}

// The reader did not mend a drop before the buffer ran out: the listener hears it once the
// sound output has played what it still holds, so they are told, and the station is started
// afresh on the back-off (a try every 250 ms while the drop is young). The pipeline is not held:
// held, the sound output's last few hundred milliseconds would be cut off and never heard, as
// the next try replaces the pipeline. A new pipeline rather than the reader's late join: it
// starts clean (docs/stream-reader.md, "Who retries when", says what the other ways cost).
void Engine::Impl::sound_ran_out_in_drop() {
  out_in_drop_ = true;
  buffering_timer_.cancel();
  auto next = backoff_.next();
  set_state(PlaybackState::Reconnecting);
  emit(Reconnecting{next.attempt, next.delay, FailureReason::Other});
  reconnect_timer_.start(next.delay, [this] { on_reconnect_due(); });
}

// The buffer's first fill in a try goes on behind the sound, and what GStreamer says of it
// meanwhile holds nothing up: its estimate swings between nothing and a fair part for the first
// seconds (more so on a slow machine, or behind a paced link), and while it reads nothing the
// sound output's own queue may still hold a second. Whether the sound ran out is told by the
// sound itself (sound_stands_still); a hold it started ends here as any other.
bool Engine::Impl::still_filling(int percent) {
  if (!filling_) return false;
  if (percent >= 100) {
    filling_ = false;
    return false;
  }
  return !buffering_;
}

void Engine::Impl::hold_for_buffer(int percent) {
  if (!buffering_) {
    buffering_ = true;
    playbin().hold(true);
    buffering_timer_.start(kLongestBuffering, [this] { on_buffering_too_long(); });
  }
  set_state(PlaybackState::Buffering);
  emit(BufferingProgress{percent});
}

// While the buffer's first fill goes on, its readings say nothing of a buffer run dry; the sound
// itself does: its position stands still when nothing more comes to be played (a stream turned
// to garbage that the parser throws away, a link slower than the stream). Then the sound is held
// as for a buffer that ran low, and a drop being mended ends the try.
bool Engine::Impl::sound_stands_still() {
  auto position = playbin().position();
  still_readings_ = position && position == last_position_ ? still_readings_ + 1 : 0;
  last_position_ = position;
  if (still_readings_ < kStillReadings) return false;
  still_readings_ = 0;
  resuming_ = true;
  if (reader_down_)
    sound_ran_out_in_drop();
  else
    hold_for_buffer(0);
  return true;
}

void Engine::Impl::steer_tempo() {
  if (!wanted_ || try_over_ || out_in_drop_ || buffering_) return;
  if (filling_ && sound_stands_still()) return;
  if (auto percent = playbin().buffered_percent())
    playbin().set_tempo(cushion_.tempo_for(*percent, !filling_));
  steer_timer_.start(kSteerEvery, [this] { steer_tempo(); });
}

void Engine::Impl::on_buffering_too_long() {
  if (!wanted_ || try_over_) return;
  try_over_ = true;
  stream_lost(FailureReason::TimedOut,
              "no sound after " + std::to_string(kLongestBuffering.count()) + " s of buffering");
}

void Engine::Impl::on_note(const bus::PipelineState& state) {
  if (!wanted_ || try_over_ || buffering_ || out_in_drop_) return;
  if (state.state == GST_STATE_PLAYING) {
    if (output_lost()) return;
    reached_ = true;
    steady_timer_.start(kSteadyAfter, [this] { backoff_.reset(); });
    if (!steer_timer_.pending()) steer_timer_.start(kFirstSteer, [this] { steer_tempo(); });
    set_state(PlaybackState::Playing);
  }
}

void Engine::Impl::on_note(const bus::Tags& tags) {
  if (!wanted_ || try_over_) return;
  if (tags.station && !tags.station->empty()) set_station(*tags.station);
  if (tags.title) set_title(*tags.title);
}

void Engine::Impl::on_note(const bus::HttpAnswer& answer) {
  if (!wanted_ || try_over_) return;
  clues_.http_status = answer.status;
  if (!answer.station_name.empty()) set_station(answer.station_name);
}

void Engine::Impl::on_note(const bus::MissingPlugin& missing) {
  if (!wanted_ || try_over_) return;
  if (clues_.missing_caps.empty()) clues_.missing_caps = missing.caps;
}

void Engine::Impl::set_state(PlaybackState state) {
  // Connecting is told every time: the same address given again is a new start.
  if (state == state_ && state != PlaybackState::Connecting) return;
  state_ = state;
  emit(StateChanged{state});
}

void Engine::Impl::set_station(const std::string& name) {
  if (name == station_) return;
  station_ = name;
  emit(StationName{name});
}

void Engine::Impl::set_title(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  emit(TitleChanged{title});
}

void Engine::Impl::emit(const PlayerEvent& event) {
  if (listener_) listener_(event);
}

Engine::Engine(Listener listener) : impl_(std::make_unique<Impl>(std::move(listener))) {}

void Engine::prepare() {
  impl_->prepare();
}

// The pipeline goes down to NULL before this returns: sound stops at once.
Engine::~Engine() = default;

void Engine::open(const std::string& uri) {
  impl_->open(uri);
}

void Engine::load(const std::string& uri) {
  impl_->load(uri);
}

void Engine::handle(const PlayerCommand& command) {
  impl_->handle(command);
}

PlaybackState Engine::state() const {
  return impl_->state();
}

int Engine::volume() const {
  return impl_->volume();
}

bool Engine::muted() const {
  return impl_->muted();
}

const std::string& Engine::uri() const {
  return impl_->uri();
}

std::unique_ptr<EngineInterface> make_engine(EngineInterface::Listener listener) {
  return std::make_unique<Engine>(std::move(listener));
}

}  // namespace player
