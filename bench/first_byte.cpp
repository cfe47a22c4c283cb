/*
 * Times one bare HTTP/1.0 request over loopback. The clock starts before the socket is created and
 * stops when at least one byte has arrived after the response head's blank line. The connect and
 * send calls block; only the reading is bounded by the deadline. A failed socket, connect or short
 * send gives no result.
 */
#include "first_byte.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

std::optional<std::chrono::duration<double>> first_stream_byte(int port, const std::string& path,
                                                               std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  const auto deadline = t0 + timeout;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<uint16_t>(port));
  std::optional<std::chrono::duration<double>> result;
  const std::string request = "GET " + path + " HTTP/1.0\r\nUser-Agent: NSPlayer/12.0\r\n\r\n";
  if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    std::string received;
    // Each poll waits only for the time left, so reading stays within `timeout`. A timeout, an
    // error or a closed connection ends the loop with no result.
    while (!result && Clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) break;
      char buf[65536];
      const ssize_t got = recv(fd, buf, sizeof buf, 0);
      if (got <= 0) break;
      received.append(buf, static_cast<size_t>(got));
      // The head ends at the first blank line. For example, if it is found at offset 116, the head
      // fills bytes 0 to 119, and a size above 120 means a stream byte has come.
      const auto head_end = received.find("\r\n\r\n");
      if (head_end != std::string::npos && received.size() > head_end + 4)
        result = Clock::now() - t0;
    }
  }
  close(fd);
  return result;
}

}  // namespace bench
