#include "tests/support/servers/sound_server.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "tests/support/loop/pump.h"
#include "tests/support/servers/child_process.h"

namespace testsupport {

SoundServer::SoundServer() {
  char pattern[] = "/tmp/sorvanti-sound.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("SoundServer: no temporary folder");
  dir_ = pattern;
  std::filesystem::create_directories(dir_ + "/run");
  std::filesystem::create_directories(dir_ + "/home");
  try {
    start();
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    throw;
  }
}

SoundServer::~SoundServer() {
  stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string SoundServer::address() const {
  return "unix:" + dir_ + "/run/native";
}

void SoundServer::start() {
  if (process_ && process_->running()) return;
  const std::string socket = dir_ + "/run/native";
  std::filesystem::remove(socket);
  // Warnings about running as root and cookies are harmless here. Off the session bus: the
  // test environment's own sound server already holds PulseAudio's name there, and a second
  // one that finds it taken ends at once.
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "env", "-u", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR=" + dir_ + "/run",
      "HOME=" + dir_ + "/home", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1",
      "--disallow-exit", "--use-pid-file=no", "-n", "--log-target=file:" + dir_ + "/pulse.log",
      std::string("--load=module-null-sink sink_name=") + sink + " rate=44100 channels=2",
      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
  // The socket is there once it takes clients (about 0.2 s).
  const bool up =
      pump_until([&] { return std::filesystem::exists(socket) || !process_->running(); },
                 std::chrono::seconds(10));
  if (!up || !std::filesystem::exists(socket))
    throw std::runtime_error("SoundServer: PulseAudio did not start (see " + dir_ + "/pulse.log)");
}

void SoundServer::stop() {
  if (process_) process_->stop();
  process_.reset();
}

}  // namespace testsupport
