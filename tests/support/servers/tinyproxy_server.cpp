/*
 * Runs tinyproxy as a child process with a config written into a scratch directory, waits until
 * its port accepts connections, then reads the request lines it handled back from its log file.
 * The scratch directory holds both the config and the log.
 */
#include "tests/support/servers/tinyproxy_server.h"

#include <chrono>
#include <sstream>
#include <stdexcept>

#include "tests/support/loop/pump.h"
#include "tests/support/servers/child_process.h"
#include "tests/support/servers/loopback_port.h"
#include "tests/support/servers/scratch_dir.h"

namespace testsupport {
namespace {

constexpr auto ready_timeout = std::chrono::seconds(10);
// How its log introduces a request line.
constexpr std::string_view request_mark = "): ";
constexpr std::string_view request_line = "Request (file descriptor ";

}  // namespace

// Port 0 is replaced by free_loopback_port() before the config is written, so port_ is the port
// tinyproxy is told to listen on.
TinyproxyServer::TinyproxyServer(int port)
    : port_(port != 0 ? port : free_loopback_port()),
      dir_(std::make_unique<ScratchDir>("sorvanti-tinyproxy")) {
  dir_->write("tinyproxy.conf", "Port " + std::to_string(port_) +
                                    "\n"
                                    "Listen 127.0.0.1\n"
                                    "Allow 127.0.0.1\n"
                                    "Timeout 60\n"
                                    "MaxClients 20\n"
                                    "ConnectPort 443\n"
                                    "LogLevel Info\n"
                                    "LogFile \"" +
                                    dir_->file("tinyproxy.log") + "\"\n");
  // -d: in the foreground, so that it is our child and ends with us.
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"tinyproxy", "-d", "-c", dir_->file("tinyproxy.conf")});
  // The wait also ends when tinyproxy exits, so running() is checked again afterwards: an early
  // exit and ten seconds without a connection both throw, with the log's text in the message.
  if (!pump_until([&] { return !process_->running() || takes_connections(port_); },
                  ready_timeout) ||
      !process_->running())
    throw std::runtime_error("TinyproxyServer: tinyproxy did not listen on " +
                             std::to_string(port_) + ": " + dir_->read("tinyproxy.log"));
}

TinyproxyServer::~TinyproxyServer() = default;

std::string TinyproxyServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

// Rereads the whole log on each call, so the list holds every request since start. A line counts
// only if it holds request_line and, after it, "): "; the text past that mark is kept, so
// "...Request (file descriptor 7): CONNECT localhost:443 HTTP/1.1" gives "CONNECT localhost:443
// HTTP/1.1".
std::vector<std::string> TinyproxyServer::requests() const {
  std::vector<std::string> out;
  std::istringstream log(dir_->read("tinyproxy.log"));
  for (std::string line; std::getline(log, line);) {
    const auto at = line.find(request_line);
    if (at == std::string::npos) continue;
    const auto mark = line.find(request_mark, at);
    if (mark != std::string::npos) out.push_back(line.substr(mark + request_mark.size()));
  }
  return out;
}

}  // namespace testsupport
