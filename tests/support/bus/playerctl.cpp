/*
 * Runs bus clients as child processes while the GLib main loop keeps turning, so a service in this
 * same process can answer them. run_client collects all output until the child exits or the
 * deadline passes, and playerctl builds the argument list aimed at one player. PlayerctlFollower
 * keeps a --follow client running and splits its output into complete lines each time they are
 * asked for.
 */
#include "tests/support/bus/playerctl.h"

#include <sys/wait.h>

#include "tests/support/loop/pump.h"
#include "tests/support/servers/child_process.h"

namespace testsupport {

namespace {

constexpr std::string_view kPlayerPrefix = "org.mpris.MediaPlayer2.";

std::vector<std::string> playerctl_argv(const std::string& bus_name,
                                        const std::vector<std::string>& args) {
  // playerctl names a player by its bus name without the common prefix.
  std::string player =
      bus_name.starts_with(kPlayerPrefix) ? bus_name.substr(kPlayerPrefix.size()) : bus_name;
  std::vector<std::string> argv{"playerctl", "--player=" + player};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

ClientAnswer run_client(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  ChildProcess child(argv);
  ClientAnswer answer;
  bool ended = pump_until(
      [&] {
        answer.out += child.read_available();
        // Output is drained on each turn of the loop, so the pipe does not fill while the child is
        // still running.
        return !child.running();
      },
      timeout);
  // A last read catches what the child printed between the final check and its exit.
  answer.out += child.read_available();
  int status = child.stop(std::chrono::milliseconds(500));
  // exit_code stays -1 when the deadline passed or the child did not end by a normal exit.
  if (ended && WIFEXITED(status)) answer.exit_code = WEXITSTATUS(status);
  while (!answer.out.empty() && answer.out.back() == '\n')
    answer.out.pop_back();
  return answer;
}

ClientAnswer playerctl(const std::string& bus_name, const std::vector<std::string>& args) {
  return run_client(playerctl_argv(bus_name, args));
}

PlayerctlFollower::PlayerctlFollower(const std::string& bus_name,
                                     const std::vector<std::string>& args) {
  auto argv = playerctl_argv(bus_name, args);
  // Index 2 is just after "playerctl" and "--player=...", so --follow comes before the caller's
  // arguments; stdbuf is then put in front of all of them.
  argv.insert(argv.begin() + 2, "--follow");
  // Into a pipe, playerctl would hold its lines back until its buffer fills.
  argv.insert(argv.begin(), {"stdbuf", "-oL"});
  process_ = std::make_unique<ChildProcess>(argv);
}

PlayerctlFollower::~PlayerctlFollower() = default;

const std::vector<std::string>& PlayerctlFollower::lines() {
  partial_ += process_->read_available();
  // A trailing piece without a newline stays in partial_ until a later call completes it.
  for (auto nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n')) {
    lines_.push_back(partial_.substr(0, nl));
    partial_.erase(0, nl + 1);
  }
  return lines_;
}

bool PlayerctlFollower::wait_for_last_line(const std::string& line,
                                           std::chrono::milliseconds timeout) {
  // Each check calls lines(), which is what reads new output from the child.
  return pump_until([&] { return !lines().empty() && lines().back() == line; }, timeout);
}

}  // namespace testsupport
