/*
 * Talks raw HTTP/1.0 to loopback servers so that tests can see exactly what a server sends. The
 * request is parsed, then connected, sent and read up to the end of the head by open_stream, which
 * splits the status line and headers into the result and leaves any bytes that follow in a buffer.
 * probe keeps reading that buffer until max_body, a close or the deadline. read_stream_titles asks
 * for ICY metadata and walks the interleaved metadata blocks. One deadline covers the whole
 * exchange, head and body alike.
 */
#include "tests/station_server/http_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

struct Address {
  int port = 80;
  std::string path = "/";
};

Address parse(const std::string& url) {
  const std::string scheme = "http://";
  if (!url.starts_with(scheme)) throw std::invalid_argument("probe: not an http address: " + url);
  const auto host_end = url.find_first_of(":/", scheme.size());
  const std::string host = url.substr(scheme.size(), host_end - scheme.size());
  // Loopback only: the tests never talk to anything else.
  if (host != "127.0.0.1" && host != "localhost")
    throw std::invalid_argument("probe: not loopback: " + url);
  Address a;
  auto rest = host_end == std::string::npos ? std::string() : url.substr(host_end);
  if (rest.starts_with(":")) {
    const auto slash = rest.find('/');
    // std::stoi throws on a port that is not a number.
    a.port = std::stoi(rest.substr(1, slash - 1));
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  a.path = rest.empty() ? "/" : rest;
  return a;
}

// Owns the descriptor and closes it once. Copying is deleted so that two objects never close the
// same fd.
class Socket {
 public:
  Socket() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Clamped at 0 because a negative poll timeout would wait forever after the deadline.
int remaining_ms(Clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Reads into `buffer` until `enough` says so, the server closes (returns false) or the deadline.
template <typename Enough>
bool read_until(int fd, std::string& buffer, Clock::time_point deadline, Enough enough,
                bool& closed) {
  char chunk[8192];
  // The condition is tested before any read, so bytes already in the buffer can satisfy it.
  while (!enough()) {
    pollfd p{fd, POLLIN, 0};
    // A timeout or poll error returns false but leaves closed unset, which is how a stalled server
    // is told apart from a closing one.
    if (poll(&p, 1, remaining_ms(deadline)) <= 0) return false;
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
      closed = true;
      return false;
    }
    buffer.append(chunk, static_cast<size_t>(got));
  }
  return true;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  const auto e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

namespace {

// Connects, sends the request and reads the head; leaves what follows the head in `rest`.
bool open_stream(const ProbeRequest& request, const Socket& sock, Clock::time_point deadline,
                 ProbeResult& result, std::string& rest) {
  const Address address = parse(request.url);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  // Whichever loopback name the address used, the connection goes to 127.0.0.1.
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<uint16_t>(address.port));
  if (connect(sock.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return false;
  result.connected = true;
  std::string req = "GET " + address.path +
                    " HTTP/1.0\r\nHost: localhost\r\nUser-Agent: " + request.user_agent + "\r\n";
  if (request.icy_metadata) req += "Icy-MetaData: 1\r\n";
  req += "\r\n";
  if (send(sock.fd(), req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size()))
    return false;

  std::string buffer;
  read_until(
      sock.fd(), buffer, deadline, [&] { return buffer.find("\r\n\r\n") != std::string::npos; },
      result.closed_by_server);
  const auto end = buffer.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::string head = buffer.substr(0, end);
  // Body bytes that came in with the head belong to the caller.
  rest = buffer.substr(end + 4);
  size_t pos = head.find("\r\n");
  result.status_line = head.substr(0, pos);
  while (pos != std::string::npos) {
    const size_t next = head.find("\r\n", pos + 2);
    const std::string line =
        head.substr(pos + 2, next == std::string::npos ? next : next - pos - 2);
    const auto colon = line.find(':');
    if (colon != std::string::npos)
      result.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    pos = next;
  }
  return true;
}

}  // namespace

ProbeResult probe(const ProbeRequest& request) {
  ProbeResult result;
  Socket sock;
  const auto deadline = Clock::now() + request.timeout;
  std::string body;
  // On failure the result may still say connected while having no status line.
  if (!open_stream(request, sock, deadline, result, body)) return result;
  read_until(
      sock.fd(), body, deadline, [&] { return body.size() >= request.max_body; },
      result.closed_by_server);
  // The last recv can overshoot max_body, so the body is cut back to it.
  result.body = body.substr(0, std::min(body.size(), request.max_body));
  return result;
}

std::vector<std::string> read_stream_titles(const std::string& url, const std::string& wanted,
                                            std::chrono::milliseconds timeout) {
  ProbeRequest request{.url = url, .icy_metadata = true, .timeout = timeout};
  ProbeResult head;
  Socket sock;
  const auto deadline = Clock::now() + timeout;
  std::string data;
  std::vector<std::string> titles;
  if (!open_stream(request, sock, deadline, head, data)) return titles;
  const auto metaint_header = head.headers.find("icy-metaint");
  if (metaint_header == head.headers.end()) return titles;
  // Each block is metaint audio bytes, then a length byte times 16, then that much metadata. A
  // length byte of 2, for example, means 32 metadata bytes.
  const size_t metaint = std::stoul(metaint_header->second);
  bool closed = false;
  for (;;) {
    // Audio bytes, then one length byte (x16) and that much metadata.
    if (!read_until(
            sock.fd(), data, deadline, [&] { return data.size() > metaint; }, closed))
      break;
    const size_t length = static_cast<unsigned char>(data[metaint]) * 16u;
    if (!read_until(
            sock.fd(), data, deadline, [&] { return data.size() >= metaint + 1 + length; }, closed))
      break;
    const std::string meta = data.substr(metaint + 1, length);
    // Dropping the consumed block makes the next one start at offset 0 again.
    data.erase(0, metaint + 1 + length);
    const std::string key = "StreamTitle='";
    const auto start = meta.find(key);
    // Blocks without a title, such as empty ones with a length byte of 0, add nothing.
    if (start == std::string::npos) continue;
    const auto stop = meta.find("';", start + key.size());
    titles.push_back(meta.substr(start + key.size(), stop - start - key.size()));
    // The titles seen before the wanted one are returned as well.
    if (titles.back() == wanted) break;
  }
  return titles;
}

}  // namespace testsupport
