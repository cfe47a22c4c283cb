#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

class ScratchDir;

// Makes the process's mounts its own: a mount namespace with every mount private to it, so that
// files it lays over the system's (FileOverlay) are seen by nobody else (tests run side by side)
// and go when it ends, whatever happens. Call in main() before any thread starts (the kernel
// refuses it to a process with threads); needs root. False if the kernel refused.
bool enter_own_mount_namespace();

// `text` laid over the system file `target` for as long as it lives (a bind mount in the
// process's own mount namespace): how a test trusts a CA of its own, or names a host, without
// touching the machine. Throws unless enter_own_mount_namespace() succeeded first.
class FileOverlay {
 public:
  FileOverlay(std::string target, std::string_view text);
  ~FileOverlay();
  FileOverlay(const FileOverlay&) = delete;
  FileOverlay& operator=(const FileOverlay&) = delete;

 private:
  std::string target_;
  std::unique_ptr<ScratchDir> dir_;
};

// The certificates the machine trusts, one PEM file (what GnuTLS, and so GIO's TLS, reads).
inline constexpr const char* system_ca_bundle = "/etc/ssl/certs/ca-certificates.crt";

}  // namespace testsupport
