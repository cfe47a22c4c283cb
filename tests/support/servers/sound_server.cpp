/*
 * Runs a private PulseAudio daemon whose runtime folder, home and log live in a fresh /tmp folder,
 * with its native socket at a fixed path inside it. start() spawns the daemon through env, with
 * the session bus address removed and XDG_RUNTIME_DIR and HOME pointed into that folder, and waits
 * until the socket appears. stop() ends the child, and a later start() brings it back at the same
 * address. Sinks are added, made default and unloaded by running pactl against that socket; each
 * call is a short-lived child whose output is returned.
 */
#include "tests/support/servers/sound_server.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/support/loop/pump.h"
#include "tests/support/servers/child_process.h"

namespace testsupport {

SoundServer::SoundServer(Options options) : options_(options) {
  // A writable array, since mkdtemp fills in the X's in place.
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
  // start() does nothing while the daemon runs, so it can be called after stop() or called again.
  if (process_ && process_->running()) return;
  const std::string socket = dir_ + "/run/native";
  // A socket left by the previous run is removed first; otherwise its mere existence would end the
  // wait below before the new daemon listens.
  std::filesystem::remove(socket);
  // Warnings about running as root and cookies are harmless here. Off the session bus: the
  // test environment's own sound server already holds PulseAudio's name there, and a second
  // one that finds it taken ends at once.
  std::vector<std::string> argv{"env",
                                "-u",
                                "DBUS_SESSION_BUS_ADDRESS",
                                "XDG_RUNTIME_DIR=" + dir_ + "/run",
                                "HOME=" + dir_ + "/home",
                                "pulseaudio",
                                "--daemonize=no",
                                "--exit-idle-time=-1",
                                "--disallow-exit",
                                "--use-pid-file=no",
                                "-n",
                                "--log-target=file:" + dir_ + "/pulse.log",
                                "--load=module-rescue-streams"};
  if (options_.with_sink)
    argv.push_back(std::string("--load=module-null-sink sink_name=") + sink +
                   " rate=44100 channels=2");
  argv.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket);
  process_ = std::make_unique<ChildProcess>(argv);
  // The socket is there once it takes clients (about 0.2 s).
  const bool up =
      pump_until([&] { return std::filesystem::exists(socket) || !process_->running(); },
                 std::chrono::seconds(10));
  // up is false on timeout; the existence check tells a daemon that exited early apart from one
  // that made its socket.
  if (!up || !std::filesystem::exists(socket))
    throw std::runtime_error("SoundServer: PulseAudio did not start (see " + dir_ + "/pulse.log)");
}

void SoundServer::stop() {
  if (process_) process_->stop();
  process_.reset();
}

}  // namespace testsupport

namespace testsupport {

std::string SoundServer::pactl(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"env", "PULSE_SERVER=" + address(), "pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess process(argv);
  std::string out;
  // Reads until pactl's output ends, each line waiting at most 10 s; a nonzero result from stop()
  // then counts as failure.
  while (auto line = process.read_line(std::chrono::seconds(10)))
    out += *line + "\n";
  if (process.stop() != 0) throw std::runtime_error("SoundServer: pactl failed: " + args.front());
  return out;
}

void SoundServer::add_sink(const std::string& name) {
  pactl({"load-module", "module-null-sink", "sink_name=" + name, "rate=44100", "channels=2"});
}

void SoundServer::make_default(const std::string& name) {
  pactl({"set-default-sink", name});
}

void SoundServer::unload_sink(const std::string& name) {
  // A line for each loaded module: "INDEX<tab>module-null-sink<tab>sink_name=NAME rate=...".
  std::istringstream modules(pactl({"list", "short", "modules"}));
  for (std::string line; std::getline(modules, line);) {
    std::istringstream fields(line);
    std::string index, module, argument;
    fields >> index >> module;
    // Only null-sink modules are searched; for each one, every argument after the module name is
    // compared, and the first exact sink_name=NAME match is unloaded by its index.
    while (module == "module-null-sink" && fields >> argument) {
      if (argument != "sink_name=" + name) continue;
      pactl({"unload-module", index});
      return;
    }
  }
  throw std::runtime_error("SoundServer: no sink called " + name);
}

}  // namespace testsupport
