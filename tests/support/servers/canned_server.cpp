/*
 * A one-answer HTTP server for tests. The constructor binds a kernel-chosen loopback port, learns
 * it through getsockname and starts a thread running serve. serve polls the listener every 50 ms
 * so it notices quit_, and hands each accepted client to answer. answer gathers the request head,
 * stores it under mutex_ for requests(), and sends answer_ in full; serve then closes the socket.
 * The destructor sets quit_ and joins, and only then closes the listener the thread was polling.
 */
#include "tests/support/servers/canned_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr int kPollMs = 50;
// A client that never finishes its head is cut off after this, and its partial head is still
// recorded.
constexpr auto kLongestRequest = std::chrono::seconds(5);

}  // namespace

CannedServer::CannedServer(std::string answer) : answer_(std::move(answer)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in address lets the kernel choose; getsockname writes the chosen port back into the
  // same struct.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the canned server could not listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

CannedServer::~CannedServer() {
  quit_ = true;
  thread_.join();
  close(listener_);
}

std::string CannedServer::url(std::string_view path, std::string_view userinfo) const {
  std::string out = "http://";
  if (!userinfo.empty()) out += std::string(userinfo) + "@";
  return out + "127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> CannedServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void CannedServer::serve() {
  while (!quit_) {
    pollfd waiting{listener_, POLLIN, 0};
    // A timeout or error just loops back to check quit_.
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    close(client);
  }
}

void CannedServer::answer(int client) {
  std::string head;
  const auto deadline = std::chrono::steady_clock::now() + kLongestRequest;
  // Stops at the blank line, at 64 KB, on quit, or at the deadline; any body bytes that arrive
  // with the head are kept in it too.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 64 * 1024 && !quit_ &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd readable{client, POLLIN, 0};
    if (poll(&readable, 1, kPollMs) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(client, buffer, sizeof buffer);
    // A client that closes or fails before the head is complete gets no answer and is not
    // recorded.
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
  }
  std::size_t sent = 0;
  while (sent < answer_.size()) {
    // MSG_NOSIGNAL turns a departed client into an error return rather than SIGPIPE; a partial
    // send loops with the rest.
    ssize_t n = send(client, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace testsupport
