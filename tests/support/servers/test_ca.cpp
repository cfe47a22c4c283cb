/*
 * Makes a throwaway certificate authority by running the openssl command line in a scratch
 * directory. The constructor writes a self-signed CA key and certificate, and each issue() writes
 * an extension file, a key, a signing request and then a certificate signed by that CA; every file
 * lives in dir_.
 */
#include "tests/support/servers/test_ca.h"

#include <arpa/inet.h>

#include <stdexcept>

#include "tests/support/servers/child_process.h"
#include "tests/support/servers/scratch_dir.h"

namespace testsupport {
namespace {

// Runs openssl with args and throws on any nonzero exit; after the insert, args[1] is the
// subcommand, such as req or x509, and the message names it.
void openssl(std::vector<std::string> args) {
  args.insert(args.begin(), "openssl");
  if (run_program(args) != 0) throw std::runtime_error("TestCa: openssl " + args[1] + " failed");
}

std::string alt_name(const std::string& name) {
  in_addr ignored{};
  return (inet_pton(AF_INET, name.c_str(), &ignored) == 1 ? "IP:" : "DNS:") + name;
}

}  // namespace

TestCa::TestCa(const std::string& name) : dir_(std::make_unique<ScratchDir>("sorvanti-ca")) {
  openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", dir_->file("ca.key"), "-out", dir_->file("ca.crt"), "-days", "1", "-subj",
           "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
           "keyUsage=critical,keyCertSign,cRLSign"});
}

TestCa::~TestCa() = default;

std::string TestCa::cert() const {
  return dir_->file("ca.crt");
}

TlsFiles TestCa::issue(const std::vector<std::string>& names) {
  if (names.empty()) throw std::invalid_argument("TestCa: a certificate for no name");
  // The counter gives each call its own stem (server1, server2, ...), so a later certificate never
  // overwrites an earlier one's files.
  const std::string stem = "server" + std::to_string(++issued_);
  std::string alt;
  for (const auto& n : names)
    alt += (alt.empty() ? "" : ",") + alt_name(n);
  dir_->write(stem + ".ext",
              "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
              "subjectAltName=" +
                  alt + "\n");
  const TlsFiles files{dir_->file(stem + ".crt"), dir_->file(stem + ".key")};
  openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", files.key, "-out", dir_->file(stem + ".csr"), "-subj", "/CN=" + names[0]});
  openssl({"x509", "-req", "-in", dir_->file(stem + ".csr"), "-CA", cert(), "-CAkey",
           dir_->file("ca.key"), "-CAcreateserial", "-days", "1", "-extfile",
           dir_->file(stem + ".ext"), "-out", files.cert});
  return files;
}

}  // namespace testsupport
