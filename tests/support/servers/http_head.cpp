/*
 * Reads an HTTP answer's head over a plain socket. It connects to the loopback port and sends one
 * GET that asks the server to close. It then gathers bytes until the blank line, 64 KB, the
 * deadline, or the end of the connection. The Socket holder closes the descriptor on every exit,
 * thrown errors included.
 */
#include "tests/support/servers/http_head.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// A socket closed whatever way the function leaves.
struct Socket {
  // socket() runs when a Socket is constructed; a failure leaves fd at -1, which is checked before
  // connect.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::string fetch_response_head(int port, std::string_view path,
                                std::chrono::milliseconds timeout) {
  Socket s;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (s.fd < 0 || connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("fetch_response_head: cannot connect to " + std::to_string(port));
  const std::string request = "GET " + std::string(path) +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nUser-Agent: sorvanti-test\r\nConnection: close\r\n\r\n";
  if (send(s.fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size()))
    throw std::runtime_error("fetch_response_head: cannot send the request");

  const auto deadline = Clock::now() + timeout;
  std::string got;
  // Each poll waits only for what remains of the one deadline, so a server that trickles bytes
  // cannot stretch the total.
  while (got.find("\r\n\r\n") == std::string::npos && got.size() < 65536) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{s.fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    const ssize_t n = recv(s.fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  // Without a blank line, find gives npos and substr returns everything received. With one,
  // "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody" gives "HTTP/1.1 200 OK\r\nA: b".
  return got.substr(0, got.find("\r\n\r\n"));
}

}  // namespace testsupport
