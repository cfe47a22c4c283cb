/*
 * Streams mono 16-bit samples of a sink's monitor from a parec child into samples_, read both by a
 * GLib fd watch and by drain() at the start of each question. drain() joins pipe bytes into whole
 * samples and trims the buffer, counting what it dropped so that absolute sample positions stay
 * known. tone_present and silent slice the newest samples into 100 ms windows and test each
 * window's RMS, plus its tone share for tones. longest_silence_since slides a 10 ms window
 * instead, and silent_windows_since_last_call walks fixed, absolutely numbered windows,
 * remembering between calls how far it got.
 */
#include "tests/support/servers/sink_recorder.h"

#include <glib-unix.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tests/support/loop/pump.h"
#include "tests/support/servers/child_process.h"
#include "tests/support/servers/tone_detector.h"

namespace testsupport {
namespace {

// 4410 samples per 100 ms window; keep_samples is 60 s, which is 2,646,000 samples.
constexpr size_t window_samples = SinkRecorder::sample_rate / 10;
constexpr size_t keep_samples = 60 * SinkRecorder::sample_rate;
constexpr double silence_rms = 0.001;  // -60 dBFS
constexpr double tone_share_needed = 0.5;

}  // namespace

std::string SinkRecorder::test_sink() {
  const char* sink = std::getenv("SORVANTI_TEST_SINK");
  if (sink == nullptr || *sink == '\0')
    throw std::runtime_error(
        "SinkRecorder: SORVANTI_TEST_SINK is not set (run under scripts/with-test-env)");
  return sink;
}

// The test sound server is the one PULSE_SERVER names: parec finds it there by itself.
SinkRecorder::SinkRecorder() : SinkRecorder("", test_sink()) {}

SinkRecorder::SinkRecorder(const std::string& server, const std::string& sink) {
  // Low latency so that what we analyse is what played a few tens of milliseconds ago.
  std::vector<std::string> argv{"parec",           "-d",
                                sink + ".monitor", "--raw",
                                "--format=s16le",  "--rate=" + std::to_string(sample_rate),
                                "--channels=1",    "--latency-msec=20"};
  if (!server.empty()) argv.push_back("--server=" + server);
  parec_ = std::make_unique<ChildProcess>(argv);
  // The watch's callback receives this, so every path that ends the recorder removes the watch
  // first.
  watch_ = g_unix_fd_add(
      parec_->stdout_fd(), G_IO_IN,
      [](int, GIOCondition condition, gpointer data) -> gboolean {
        auto* self = static_cast<SinkRecorder*>(data);
        self->drain();
        if ((condition & (G_IO_HUP | G_IO_ERR)) == 0) return G_SOURCE_CONTINUE;
        self->watch_ = 0;  // parec has ended: nothing more will come
        return G_SOURCE_REMOVE;
      },
      this);
  // parec gives silence from the null sink's monitor at once; wait for the first window so
  // that a question asked right away has something to look at.
  pump_until([this] { return recorded() >= window; }, std::chrono::seconds(5));
  // The destructor does not run when the constructor throws, so the watch, which points at this
  // object, is removed here.
  if (recorded() < window) {
    if (watch_ != 0) g_source_remove(watch_);
    throw std::runtime_error("SinkRecorder: parec records nothing");
  }
}

SinkRecorder::~SinkRecorder() {
  if (watch_ != 0) g_source_remove(watch_);
}

void SinkRecorder::drain() {
  for (;;) {
    auto chunk = parec_->read_available();
    if (chunk.empty()) break;
    partial_.insert(partial_.end(), chunk.begin(), chunk.end());
    // An odd trailing byte stays in partial_ until its partner arrives; for example, 5 bytes give
    // 2 samples and 1 leftover byte.
    const size_t whole = partial_.size() / 2 * 2;
    const size_t first = samples_.size();
    samples_.resize(first + whole / 2);
    std::memcpy(samples_.data() + first, partial_.data(), whole);
    partial_.erase(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(whole));
  }
  // Trimming waits until 120 s are held and then cuts back to the newest 60 s, so the erase runs
  // about once a minute instead of on every read.
  if (samples_.size() > 2 * keep_samples) {
    const size_t drop = samples_.size() - keep_samples;
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_samples_ += static_cast<int64_t>(drop);
  }
}

std::chrono::milliseconds SinkRecorder::recorded() {
  drain();
  const int64_t total = dropped_samples_ + static_cast<int64_t>(samples_.size());
  // Dropped samples are counted too, so 4410 samples in total give 100 ms however much was
  // trimmed.
  return std::chrono::milliseconds(total * 1000 / sample_rate);
}

std::chrono::milliseconds SinkRecorder::longest_silence_since(std::chrono::milliseconds since) {
  drain();
  constexpr size_t fine_window = sample_rate / 100;
  // since becomes an absolute sample (250 ms gives 11025) and then an index into samples_; a since
  // older than the trimmed front starts at the oldest kept sample.
  const int64_t from_sample = since.count() * sample_rate / 1000;
  const size_t first = static_cast<size_t>(std::max<int64_t>(0, from_sample - dropped_samples_));
  if (samples_.size() < first + fine_window) return {};
  // Sums of squares over the sliding window, against the same threshold as silent().
  const double limit = silence_rms * silence_rms * 32768.0 * 32768.0 * fine_window;
  auto square = [this](size_t i) { return int64_t{samples_[i]} * samples_[i]; };
  int64_t sum = 0;
  for (size_t i = first; i < first + fine_window; ++i)
    sum += square(i);
  size_t run = 0;  // silent windows in a row, one per start sample
  size_t longest = 0;
  for (size_t start = first;; ++start) {
    // run counts consecutive silent window starts; n such starts cover n + 440 samples, so a
    // single start gives 441 samples, which is 10 ms.
    run = static_cast<double>(sum) < limit ? run + 1 : 0;
    if (run > 0) longest = std::max(longest, run + fine_window - 1);
    if (start + fine_window >= samples_.size()) break;
    sum += square(start + fine_window) - square(start);
  }
  return std::chrono::milliseconds(static_cast<int64_t>(longest) * 1000 / sample_rate);
}

std::vector<std::span<const int16_t>> SinkRecorder::last_windows(
    std::chrono::milliseconds span) const {
  // The window count rounds up: 300 ms gives 3, 250 ms also gives 3, and 0 ms gives none.
  const size_t count = static_cast<size_t>((span.count() + window.count() - 1) / window.count());
  std::vector<std::span<const int16_t>> out;
  // Only kept samples count, and the windows end at the newest sample rather than on a fixed grid.
  if (count == 0 || samples_.size() < count * window_samples) return out;
  const int16_t* end = samples_.data() + samples_.size();
  for (size_t i = count; i > 0; --i)
    out.emplace_back(end - i * window_samples, window_samples);
  return out;
}

bool SinkRecorder::tone_present(double hz, std::chrono::milliseconds span) {
  drain();
  auto windows = last_windows(span);
  if (windows.empty()) return false;
  for (auto w : windows) {
    if (rms(w) < silence_rms || tone_share(w, hz, sample_rate) < tone_share_needed) return false;
  }
  return true;
}

bool SinkRecorder::silent(std::chrono::milliseconds span) {
  drain();
  auto windows = last_windows(span);
  // Too little recorded reads as not silent, just as tone_present reads it as no tone.
  if (windows.empty()) return false;
  for (auto w : windows) {
    if (rms(w) >= silence_rms) return false;
  }
  return true;
}

bool SinkRecorder::wait_for_tone(double hz, std::chrono::milliseconds timeout,
                                 std::chrono::milliseconds span) {
  return pump_until([&] { return tone_present(hz, span); }, timeout);
}

bool SinkRecorder::wait_for_silence(std::chrono::milliseconds timeout,
                                    std::chrono::milliseconds span) {
  return pump_until([&] { return silent(span); }, timeout);
}

std::vector<bool> SinkRecorder::silent_windows_since_last_call() {
  drain();
  std::vector<bool> out;
  const int64_t total = dropped_samples_ + static_cast<int64_t>(samples_.size());
  // Windows here are numbered from the first recorded sample, dropped ones included: window k
  // covers samples 4410k to 4410k+4409.
  const int64_t complete = total / static_cast<int64_t>(window_samples);
  // Windows trimmed away before anyone asked are lost; start from the oldest one still kept.
  int64_t next =
      std::max(reported_windows_, (dropped_samples_ + static_cast<int64_t>(window_samples) - 1) /
                                      static_cast<int64_t>(window_samples));
  // For example, with 9000 samples in total a first call reports windows 0 and 1; once 13300 have
  // arrived, the next call reports window 2 only.
  for (; next < complete; ++next) {
    const int64_t start = next * static_cast<int64_t>(window_samples) - dropped_samples_;
    std::span<const int16_t> w(samples_.data() + start, window_samples);
    out.push_back(rms(w) < silence_rms);
  }
  reported_windows_ = complete;
  return out;
}

}  // namespace testsupport
