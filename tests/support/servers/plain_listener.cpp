/*
 * Connects once to a loopback port, sends a bare HTTP/1.0 GET, and hands the socket to a reader
 * thread. That thread appends everything received to received_ under mutex_ and marks where the
 * head ends. body() and body_size() read that shared state under the same lock from the test's
 * thread. The destructor sets quit_, joins the thread, and only then closes the socket.
 */
#include "tests/support/servers/plain_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

PlainListener::PlainListener(int port, const std::string& path) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("PlainListener: socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string request = "GET " + path +
                              " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nUser-Agent: sorvanti-test\r\n\r\n";
  // A short send counts as failure; MSG_NOSIGNAL turns a peer that already closed into an error
  // return instead of SIGPIPE.
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(request.size())) {
    close(fd_);
    throw std::runtime_error("PlainListener: cannot reach 127.0.0.1:" + std::to_string(port));
  }
  thread_ = std::thread([this] { read_all(); });
}

PlainListener::~PlainListener() {
  quit_ = true;
  thread_.join();
  close(fd_);
}

void PlainListener::read_all() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  char buffer[16384];
  while (!quit_ && std::chrono::steady_clock::now() < end) {
    pollfd p{fd_, POLLIN, 0};
    // The 50 ms poll bounds how long the destructor's join waits after quit_ is set.
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    // Zero means the server closed and a negative value is an error; either way the thread ends
    // and what arrived stays readable.
    if (got <= 0) return;
    std::lock_guard lock(mutex_);
    received_.append(buffer, static_cast<size_t>(got));
    if (body_start_ == 0) {
      const auto head_end = received_.find("\r\n\r\n");
      // A found end gives at least 4 here, so a nonzero body_start_ marks a finished head and 0
      // can keep meaning not yet.
      if (head_end != std::string::npos) body_start_ = head_end + 4;
    }
  }
}

std::string PlainListener::body() const {
  std::lock_guard lock(mutex_);
  return body_start_ == 0 ? std::string() : received_.substr(body_start_);
}

std::size_t PlainListener::body_size() const {
  std::lock_guard lock(mutex_);
  return body_start_ == 0 ? 0 : received_.size() - body_start_;
}

}  // namespace testsupport
