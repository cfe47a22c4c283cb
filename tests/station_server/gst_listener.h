#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/servers/child_process.h"

namespace testsupport {

// A stock GStreamer player (gst-launch playbin) playing `url` into the test sink: a listener
// independent of our own player, to check what the servers send.
inline std::unique_ptr<ChildProcess> listen_with_gst(const std::string& url) {
  const char* sink = std::getenv("SORVANTI_TEST_SINK");
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{"gst-launch-1.0", "-q", "playbin", "uri=" + url,
                               std::string("audio-sink=pulsesink device=") + (sink ? sink : "")});
}

}  // namespace testsupport
