#pragma once

namespace bench {

// The drop benchmark's faulty relay (the tests' TcpProxy) as a program: relays a free loopback
// port to `upstream_port` and says "ready PORT"; reads "reset", "stall MS" and "outage MS"
// lines on stdin and answers each with "done" once the fault is made; ends when stdin closes.
int run_drop_relay(int upstream_port);

}  // namespace bench
