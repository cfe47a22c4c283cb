#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class ChildProcess;
class ScratchDir;

// A certificate and its private key, PEM files.
struct TlsFiles {
  std::string cert;
  std::string key;
};

// What one nginx serves, as its own configuration says it.
struct NginxSite {
  // Directives of the server block: `location`s and the like. Static files are served from
  // its own folder (NginxServer::files()).
  std::string locations;
  std::optional<TlsFiles> tls;  // https when given
  int port = 0;  // 0: a free loopback port; else that one (443 in a test's own network)
};

// A real nginx on 127.0.0.1 only, started in the constructor and stopped (SIGTERM) by the
// destructor, with its configuration, logs and files in a scratch folder of its own. Its
// access log has one line per request: method, path as asked (query included), protocol, status.
class NginxServer {
 public:
  // `locations`: directives of its server block, `location`s and the like; static files are
  // served from its own folder (files()). https with `tls`. On `port`, or a free loopback port
  // for 0 (443 in a test's own network). Throws if nginx does not listen within a bound.
  explicit NginxServer(std::string locations, std::optional<TlsFiles> tls = std::nullopt,
                       int port = 0);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path, or https; no port for the scheme's own.
  std::string url(std::string_view path) const;
  // The folder it serves static files from.
  std::string files() const;

  // Every request so far, as its access log has it: "GET /live/x3.ts HTTP/1.1 200".
  std::vector<std::string> requests() const;
  // How many requests so far asked for exactly `path`.
  int requests_for(std::string_view path) const;

 private:
  void start();

  std::string locations_;
  std::optional<TlsFiles> tls_;
  int fixed_port_ = 0;
  int port_ = 0;
  std::unique_ptr<ScratchDir> dir_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport
