/*
 * Runs a real nginx for a test on a loopback port, with every file it touches in its own
 * ScratchDir. The constructor makes the folders. start() then writes nginx.conf from the stored
 * locations, TLS files and port, spawns nginx as a ChildProcess, and pumps the main loop until the
 * port takes connections or nginx exits. A free port that turns out to be taken is retried with a
 * new one, up to three tries; a fixed port is tried once. Afterwards url() builds addresses for
 * that port, and requests() and requests_for() reread the access log on each call.
 */
#include "tests/support/servers/nginx_server.h"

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

// One process, no workers: it runs as the test's own user, reads the scratch folder it could not
// as nginx's usual unprivileged worker, and ends at once with its SIGTERM. Every path it writes
// is in the scratch folder, so it leaves nothing behind.
std::string configuration(const std::string& locations, const std::optional<TlsFiles>& tls,
                          int port, const ScratchDir& dir) {
  const std::string d = dir.path();
  std::ostringstream c;
  c << "daemon off;\nmaster_process off;\npid " << d << "/nginx.pid;\n"
    << "error_log " << d << "/error.log notice;\n"
    << "events { worker_connections 64; }\n"
    << "http {\n"
    << "  types { application/vnd.apple.mpegurl m3u8; video/mp2t ts; audio/mpeg mp3;\n"
    << "          audio/aac aac; text/html html; }\n"
    << "  default_type application/octet-stream;\n"
    << "  log_format requests '$request_method $request_uri $server_protocol $status';\n"
    << "  access_log " << d << "/access.log requests;\n"
    << "  client_body_temp_path " << d << "/tmp/body;\n"
    << "  proxy_temp_path " << d << "/tmp/proxy;\n"
    << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n"
    << "  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
    << "  scgi_temp_path " << d << "/tmp/scgi;\n"
    << "  server {\n"
    << "    listen 127.0.0.1:" << port << (tls ? " ssl" : "") << ";\n"
    << "    server_name localhost;\n"
    << "    root " << d << "/www;\n";
  if (tls)
    c << "    ssl_certificate " << tls->cert << ";\n"
      << "    ssl_certificate_key " << tls->key << ";\n";
  c << locations << "\n  }\n}\n";
  return c.str();
}

}  // namespace

NginxServer::NginxServer(std::string locations, std::optional<TlsFiles> tls, int port)
    : locations_(std::move(locations)),
      tls_(std::move(tls)),
      fixed_port_(port),
      dir_(std::make_unique<ScratchDir>("sorvanti-nginx")) {
  // The placeholder files make write() create www/ and tmp/, the root and temp-path parents that
  // the configuration names.
  dir_->write("www/.made", "");
  dir_->write("tmp/.made", "");
  // A free port was free a moment ago; should something have taken it since, take another.
  for (int attempt = 1;; ++attempt) {
    port_ = fixed_port_ != 0 ? fixed_port_ : free_loopback_port();
    try {
      start();
      return;
    } catch (const std::runtime_error&) {
      // A fixed port is never swapped for another, so its first failure propagates; a free port
      // gets three tries.
      if (attempt == 3 || fixed_port_ != 0) throw;
    }
  }
}

NginxServer::~NginxServer() = default;

void NginxServer::start() {
  // Drops the nginx of a failed attempt before the configuration is rewritten for the new port.
  process_.reset();
  dir_->write("nginx.conf", configuration(locations_, tls_, port_, *dir_));
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"nginx", "-p", dir_->path() + "/", "-c", dir_->file("nginx.conf"),
                               "-e", dir_->file("error.log")});
  // The wait also stops when nginx exits, and the running() check after it tells an exit apart
  // from a listener; the thrown message carries the error log.
  if (!pump_until([&] { return !process_->running() || takes_connections(port_); },
                  ready_timeout) ||
      !process_->running())
    throw std::runtime_error("NginxServer: nginx did not listen on " + std::to_string(port_) +
                             ": " + dir_->read("error.log"));
}

std::string NginxServer::url(std::string_view path) const {
  const bool own_port = tls_ ? port_ == 443 : port_ == 80;
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1" +
         (own_port ? "" : ":" + std::to_string(port_)) + std::string(path);
}

std::string NginxServer::files() const {
  return dir_->file("www");
}

std::vector<std::string> NginxServer::requests() const {
  std::vector<std::string> lines;
  std::istringstream log(dir_->read("access.log"));
  for (std::string line; std::getline(log, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

int NginxServer::requests_for(std::string_view path) const {
  int n = 0;
  for (const auto& line : requests()) {
    std::istringstream fields(line);
    std::string method, target;
    // The second field is the target as asked, query included, so "GET /a?x=1 HTTP/1.1 200" counts
    // for "/a?x=1" but not for "/a".
    fields >> method >> target;
    if (target == path) ++n;
  }
  return n;
}

}  // namespace testsupport
