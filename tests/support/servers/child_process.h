#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A program started by a test and ended by the test, whatever happens: the destructor stops it
// by PID (SIGTERM, then SIGKILL after a bound), and should the test process die first, the
// kernel sends it SIGTERM (PR_SET_PDEATHSIG). The kernel ties that to the thread that started
// it, not the process: start children from a thread that outlives them (the main thread). Its
// stdout can be read line by line; its stdin is a pipe that closes when the test process ends, so a
// server can watch it to end itself.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  int stdout_fd() const { return stdout_fd_; }
  bool running();

  // The next line the program writes to stdout, without its newline; nullopt if the program
  // ends or the timeout passes first.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);

  // Whatever bytes the program has written to stdout and nobody has read yet; empty if none.
  // Does not wait.
  std::string read_available();

  // Writes to the program's stdin; false if it no longer reads it.
  bool write_stdin(std::string_view text);

  // SIGTERM, then SIGKILL if it has not ended within `grace`. Returns its exit status as
  // waitpid gives it. Safe to call more than once.
  int stop(std::chrono::milliseconds grace = std::chrono::seconds(8));

 private:
  bool reap(int options);

  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  int stdin_fd_ = -1;
  std::string pending_;
  int status_ = 0;
};

// Runs a program to its end (bounded by `timeout`, then killed) and returns its exit code, or
// -1 if it had to be killed.
int run_program(const std::vector<std::string>& argv,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport
