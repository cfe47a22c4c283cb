#pragma once

#include <memory>
#include <string>

namespace testsupport {

class ChildProcess;

// A PulseAudio sound server of a test's own, whose only output is a null sink, as
// scripts/with-test-env starts one: for a test that takes the sound server away from a
// player and gives it back, as a desktop's sound service does when it restarts. stop() and
// start() keep its socket, so clients find it again at the same address.
class SoundServer {
 public:
  SoundServer();  // started; throws if PulseAudio does not come up
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // What a client puts in PULSE_SERVER: "unix:DIR/run/native".
  std::string address() const;
  // The null sink; SinkRecorder records its monitor.
  static constexpr const char* sink = "sorvanti_own";

  void stop();   // gone at once: clients lose their connection
  void start();  // returns once it takes clients again

 private:
  std::string dir_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport
