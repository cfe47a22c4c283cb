/*
 * Starts a program with pipes on its stdin and stdout and keeps it until it is stopped or reaped.
 * The constructor forks and execs; the parent keeps the non-blocking read end of stdout and the
 * write end of stdin. read_line and read_available share pending_, the bytes read but not yet
 * handed out. reap records the wait status and sets pid_ to -1, which running, stop and the
 * destructor all check, so a second stop sends no signal. run_program polls a child every 5 ms and
 * stops it at the timeout.
 */
#include "tests/support/servers/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers borrow argv's strings, so argv must outlive the result; execvp needs the trailing
// null.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv)
    out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Clamped at zero so that a deadline already past makes poll check once, since a negative
  // timeout would make it wait forever.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::invalid_argument("ChildProcess: no program");
  int out[2];
  int in[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
    throw std::runtime_error("ChildProcess: pipe failed");
  auto args = c_argv(argv);  // built before fork: the child may only make async-signal-safe calls
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("ChildProcess: fork failed");
  if (pid_ == 0) {
    // Ends with us even if we crash.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died between fork and prctl, the death signal would never come, so the child
    // leaves at once.
    if (getppid() != parent) _exit(127);
    // dup2 leaves close-on-exec off descriptors 0 and 1, so these survive execvp while the
    // O_CLOEXEC pipe ends close.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    execvp(args[0], args.data());
    // Reached only if execvp failed; _exit skips atexit handlers and the stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // The parent drops the child's ends so that its stdout read sees end-of-file when the child
  // exits, and the child sees end-of-file on stdin when the parent's end closes.
  close(out[1]);
  close(in[0]);
  stdout_fd_ = out[0];
  stdin_fd_ = in[1];
  fcntl(stdout_fd_, F_SETFL, fcntl(stdout_fd_, F_GETFL) | O_NONBLOCK);
  // Room for several seconds of recorded sound when nobody reads for a while.
  fcntl(stdout_fd_, F_SETPIPE_SZ, 1 << 20);
}

ChildProcess::~ChildProcess() {
  stop();
  if (stdout_fd_ >= 0) close(stdout_fd_);
  if (stdin_fd_ >= 0) close(stdin_fd_);
}

bool ChildProcess::reap(int options) {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t r = waitpid(pid_, &status, options);
  // ECHILD means there is no such child left to wait for; it counts as ended, with status left at
  // 0.
  if (r == pid_ || (r < 0 && errno == ECHILD)) {
    status_ = status;
    pid_ = -1;
    return true;
  }
  return false;
}

bool ChildProcess::running() {
  return !reap(WNOHANG);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Buffered lines are handed out before any new read, so one read that brings several lines
    // serves several calls.
    auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    pollfd p{stdout_fd_, POLLIN, 0};
    int n = poll(&p, 1, remaining_ms(deadline));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the deadline passed; any other poll error also gives up.
    if (n <= 0) return std::nullopt;
    char buf[4096];
    ssize_t got = read(stdout_fd_, buf, sizeof buf);
    if (got > 0) {
      pending_.append(buf, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      return std::nullopt;  // the program closed its stdout (ended)
    }
  }
}

std::string ChildProcess::read_available() {
  // A moved-from string is valid but unspecified, so clear makes pending_ surely empty.
  std::string out = std::move(pending_);
  pending_.clear();
  char buf[65536];
  for (;;) {
    ssize_t got = read(stdout_fd_, buf, sizeof buf);
    if (got > 0) {
      out.append(buf, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return out;  // nothing more for now (EAGAIN), or the program closed its stdout
    }
  }
}

bool ChildProcess::write_stdin(std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = write(stdin_fd_, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    // A partial write loops with the rest; a zero return or an error other than EINTR gives false.
    if (put <= 0) return false;
    text.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

int ChildProcess::stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return status_;
  // A child that has already ended is reaped without being signalled.
  if (reap(WNOHANG)) return status_;
  kill(pid_, SIGTERM);
  auto deadline = Clock::now() + grace;
  while (Clock::now() < deadline) {
    if (reap(WNOHANG)) return status_;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  // A blocking wait, since the child cannot ignore SIGKILL.
  reap(0);
  return status_;
}

int run_program(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  ChildProcess child(argv);
  auto deadline = Clock::now() + timeout;
  while (child.running()) {
    if (Clock::now() >= deadline) {
      child.stop(std::chrono::milliseconds(500));
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  int status = child.stop();
  // A child ended by a signal rather than an exit also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
