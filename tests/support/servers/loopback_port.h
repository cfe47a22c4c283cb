#pragma once

namespace testsupport {

// A TCP port on 127.0.0.1 that nobody listens on right now (the kernel's pick), for a server
// the test is about to start.
int free_loopback_port();

// Whether something on 127.0.0.1:`port` takes a connection now (one try, closed at once): how a
// test knows that a server it started is listening.
bool takes_connections(int port);

}  // namespace testsupport
