#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess;

// A PulseAudio sound server of a test's own, whose only output is a null sink, as
// scripts/with-test-env starts one: for a test that takes the sound server away from a
// player and gives it back, as a desktop's sound service does when it restarts. stop() and
// start() keep its socket, so clients find it again at the same address. Outputs come and go as
// on a desktop: a null sink loaded or unloaded with pactl, and streams moved off an output that
// goes while another remains (module-rescue-streams, as desktops load it).
class SoundServer {
 public:
  struct Options {
    bool with_sink = true;  // false: no output at all until load_sink()
  };
  SoundServer() : SoundServer(Options{}) {}
  explicit SoundServer(Options options);  // started; throws if PulseAudio does not come up
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // What a client puts in PULSE_SERVER: "unix:DIR/run/native".
  std::string address() const;
  // The null sink; SinkRecorder records its monitor.
  static constexpr const char* sink = "sorvanti_own";

  void stop();   // gone at once: clients lose their connection
  void start();  // returns once it takes clients again

  // A new null sink called `name`, as a headset that is plugged in.
  void add_sink(const std::string& name);
  // The output that new streams go to, and streams rescued from an output that goes.
  void make_default(const std::string& name);
  // The null sink `name` goes, as a headset that is unplugged; its streams move to the default
  // output if there is one, and end otherwise.
  void unload_sink(const std::string& name);

 private:
  // Runs pactl against this server; what it printed. Throws if it fails.
  std::string pactl(const std::vector<std::string>& args) const;

  Options options_;
  std::string dir_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport
