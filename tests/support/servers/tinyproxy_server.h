#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess;
class ScratchDir;

// A real HTTP proxy (tinyproxy) on 127.0.0.1 only, with the policy most proxies of companies and
// schools have (squid's default): CONNECT tunnels only to port 443; plain http is forwarded as
// absolute-form requests. Started in the constructor, stopped by the destructor.
class TinyproxyServer {
 public:
  // On `port`, or a free loopback port for 0. Throws if it does not listen within a bound.
  explicit TinyproxyServer(int port = 0);
  ~TinyproxyServer();
  TinyproxyServer(const TinyproxyServer&) = delete;
  TinyproxyServer& operator=(const TinyproxyServer&) = delete;

  int port() const { return port_; }
  // What http_proxy and https_proxy say: "http://127.0.0.1:PORT".
  std::string address() const;

  // The request line of every request it was asked so far, as its log has it:
  // "GET http://localhost:8000/x HTTP/1.1", "CONNECT localhost:443 HTTP/1.1".
  std::vector<std::string> requests() const;

 private:
  int port_ = 0;
  std::unique_ptr<ScratchDir> dir_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport
