#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/servers/nginx_server.h"

namespace testsupport {

class ScratchDir;

// A certificate authority of a test's own, made with openssl when the test runs (an EC key, a
// day's validity), and the server certificates it signs. Its files go with it.
class TestCa {
 public:
  explicit TestCa(const std::string& name);  // throws if openssl fails
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  // Its own certificate (PEM): what a client must trust.
  std::string cert() const;

  // A server certificate it signs for `names`, each a DNS name or an IPv4 address, all of them
  // in the subjectAltName (the first also its common name).
  TlsFiles issue(const std::vector<std::string>& names);

 private:
  std::unique_ptr<ScratchDir> dir_;
  int issued_ = 0;
};

}  // namespace testsupport
