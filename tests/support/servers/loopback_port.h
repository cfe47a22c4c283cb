#pragma once

namespace testsupport {

// A TCP port on 127.0.0.1 that nobody listens on right now (the kernel's pick), for a server
// the test is about to start.
int free_loopback_port();

}  // namespace testsupport
