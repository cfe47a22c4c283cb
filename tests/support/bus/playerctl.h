#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess;

// What a run of a bus client printed, and how it ended (-1: killed at the deadline).
struct ClientAnswer {
  int exit_code = -1;
  std::string out;  // stdout, trailing newline removed
};

// Runs a client such as playerctl or gdbus against the session bus to its end while the GLib
// main loop keeps running, so a service in this process can answer it. Bounded by `timeout`.
ClientAnswer run_client(const std::vector<std::string>& argv,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// playerctl aimed at one player: `bus_name` is the player's full name on the bus.
ClientAnswer playerctl(const std::string& bus_name, const std::vector<std::string>& args);

// `playerctl --follow ...` left running: collects the lines it prints as the player changes.
class PlayerctlFollower {
 public:
  PlayerctlFollower(const std::string& bus_name, const std::vector<std::string>& args);
  ~PlayerctlFollower();

  // Pumps the main loop until the last line printed so far is `line`, or the timeout passes.
  bool wait_for_last_line(const std::string& line,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
  const std::vector<std::string>& lines();

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string partial_;
  std::vector<std::string> lines_;
};

}  // namespace testsupport
