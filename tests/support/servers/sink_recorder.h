#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess;

// Records what comes out of the test sound server's null sink ($SORVANTI_TEST_SINK.monitor,
// set by scripts/with-test-env) and answers questions about the last moments of it, in 100 ms
// windows: is a tone of N Hz there, is it silent. Recording runs in a parec process; its
// samples are read whenever a question is asked and whenever the GLib main loop runs.
class SinkRecorder {
 public:
  // Throws if SORVANTI_TEST_SINK is not set or parec cannot start.
  SinkRecorder();
  // Records the null sink `sink` of the sound server at `server` (a PULSE_SERVER address).
  SinkRecorder(const std::string& server, const std::string& sink);
  ~SinkRecorder();
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  static constexpr int sample_rate = 44100;  // mono
  static constexpr std::chrono::milliseconds window{100};

  // True if every 100 ms window of the last `span` holds the tone (its share of the window's
  // energy above one half, and the window not silent).
  bool tone_present(double hz, std::chrono::milliseconds span = std::chrono::milliseconds(300));
  // True if every 100 ms window of the last `span` is silent (RMS below about -60 dBFS).
  bool silent(std::chrono::milliseconds span = std::chrono::milliseconds(300));

  // Pump the default GLib main context until the condition holds or the timeout passes.
  bool wait_for_tone(double hz, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds span = std::chrono::milliseconds(300));
  bool wait_for_silence(std::chrono::milliseconds timeout,
                        std::chrono::milliseconds span = std::chrono::milliseconds(300));

  // Per 100 ms window from now on, whether it is silent: count the holes while a stream plays.
  // Reads what has arrived; returns the windows not yet returned by an earlier call.
  std::vector<bool> silent_windows_since_last_call();

  // How much has been recorded since the recorder started.
  std::chrono::milliseconds recorded();

  // The longest silence since the recording stood at `since` (a value of recorded()), found
  // with a 10 ms window slid sample by sample: zero if no 10 ms anywhere in it was silent, else
  // the length of the longest stretch made of silent 10 ms windows. What a listener hears as a
  // gap, to the sample; the windows of the questions above are too coarse for that.
  std::chrono::milliseconds longest_silence_since(std::chrono::milliseconds since);

 private:
  static std::string test_sink();
  void drain();
  // The whole 100 ms windows that end at the newest sample and cover `span`; empty if fewer
  // have been recorded.
  std::vector<std::span<const int16_t>> last_windows(std::chrono::milliseconds span) const;

  std::unique_ptr<ChildProcess> parec_;
  unsigned watch_ = 0;            // GLib source that reads the samples whenever the main loop runs
  std::vector<int16_t> samples_;  // the last one to two minutes
  int64_t dropped_samples_ = 0;   // trimmed from the front of samples_
  int64_t reported_windows_ = 0;
  std::vector<char> partial_;  // an odd byte left over from the pipe
};

}  // namespace testsupport
