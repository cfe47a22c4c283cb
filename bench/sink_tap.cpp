/*
 * Turns parec's raw 16-bit mono stream into 10 ms windows and a timeline of sound and silence.
 * poll() reads whole samples, and take() stamps each sample and fills the windows. on_window()
 * keeps the current run of silent windows, the onset and the pauses. arm() must come before each
 * start, since it clears the onset and pauses that later calls refer to.
 */
#include "sink_tap.h"

#include <poll.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tests/support/servers/tone_detector.h"

namespace bench {
namespace {

constexpr int rate = 44100;
constexpr size_t window_samples = rate / 100;  // 10 ms
constexpr double silence_rms = 0.001;          // -60 dBFS
constexpr int16_t loud_sample = 300;           // about -40 dBFS: the first sample of a sound
constexpr int pause_windows = 5;               // 50 ms of silence is a pause

// The length of n samples at 44.1 kHz: 441 samples are 10 ms.
Clock::duration samples_to_duration(size_t n) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(n) / rate));
}

}  // namespace

SinkTap::SinkTap() {
  const char* sink = std::getenv("SORVANTI_TEST_SINK");
  if (sink == nullptr || *sink == '\0')
    throw std::runtime_error("SORVANTI_TEST_SINK is not set: run under scripts/with-test-env");
  parec_ = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
      "parec", "-d", std::string(sink) + ".monitor", "--raw", "--format=s16le", "--rate=44100",
      "--channels=1", "--latency-msec=10"});
}

void SinkTap::poll(std::chrono::milliseconds max_wait) {
  pollfd p{parec_->stdout_fd(), POLLIN, 0};
  // If nothing arrives within max_wait, or poll fails, the state is left as it was.
  if (::poll(&p, 1, static_cast<int>(max_wait.count())) <= 0) return;
  const auto arrival = Clock::now();
  const std::string bytes = parec_->read_available();
  pending_bytes_.insert(pending_bytes_.end(), bytes.begin(), bytes.end());
  // An odd leftover byte is kept for the next read so samples stay aligned: 7 bytes give 3 samples
  // and keep 1.
  const size_t count = pending_bytes_.size() / 2;
  std::vector<int16_t> samples(count);
  std::memcpy(samples.data(), pending_bytes_.data(), count * 2);
  pending_bytes_.erase(pending_bytes_.begin(),
                       pending_bytes_.begin() + static_cast<std::ptrdiff_t>(count * 2));
  take(samples.data(), count, arrival);
}

void SinkTap::take(const int16_t* samples, size_t count, Clock::time_point arrival) {
  for (size_t i = 0; i < count; ++i) {
    // Times count back from the chunk's arrival. The last sample of a chunk is 1/44100 s before
    // arrival, and the first of 441 samples is 10 ms before it.
    const auto at = arrival - samples_to_duration(count - i);
    if (!window_first_loud_ && std::abs(static_cast<int>(samples[i])) >= loud_sample)
      window_first_loud_ = at;
    window_.push_back(samples[i]);
    if (window_.size() == window_samples) {
      on_window(testsupport::rms(window_) < silence_rms, at, window_first_loud_);
      window_.clear();
      window_first_loud_.reset();
    }
  }
}

void SinkTap::on_window(bool silent, Clock::time_point end,
                        std::optional<Clock::time_point> first_loud) {
  if (silent) {
    // silent_since_ marks the start of the run's first silent window.
    if (silent_run_++ == 0) silent_since_ = end - samples_to_duration(window_samples);
    // A pause is recorded only after the onset, once the run reaches 5 windows. Its length then
    // grows with the run, so 120 ms of silence ends as one pause of 12 windows.
    if (onset_ && silent_run_ == pause_windows) pauses_.push_back({silent_since_, silent_run_});
    if (onset_ && silent_run_ > pause_windows) pauses_.back().windows = silent_run_;
    return;
  }
  silent_run_ = 0;
  // The onset is the first loud sample of the first non-silent window after arm(). A window that
  // passes the RMS test without any sample reaching loud_sample uses its end instead.
  if (armed_ && !onset_) onset_ = first_loud.value_or(end);
}

void SinkTap::arm() {
  armed_ = true;
  onset_.reset();
  pauses_.clear();
}

std::vector<std::chrono::milliseconds> SinkTap::pauses_within(
    std::chrono::milliseconds span) const {
  std::vector<std::chrono::milliseconds> out;
  if (!onset_) return out;
  for (const auto& p : pauses_) {
    // Lengths are whole windows of 10 ms each: 7 windows give 70 ms.
    if (p.start < *onset_ + span) out.emplace_back(p.windows * 10);
  }
  return out;
}

bool SinkTap::silent_for(std::chrono::milliseconds span) const {
  // With 10 ms windows, a 300 ms span needs 30 silent windows in a row.
  return silent_run_ * 10 >= span.count();
}

}  // namespace bench
