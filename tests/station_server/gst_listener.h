#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/servers/child_process.h"

namespace testsupport {

// A stock GStreamer pipeline playing the MP3 stream at `url` into the test sink: a listener
// independent of our own player, to check what the servers send. The decoding chain is named
// rather than found: type finding on a stream joined mid-frame now and then takes MP3 for
// H.264, and the listener is here to hear the server, not to test type finding. Without the
// radio mode the server sends no titles, so the parser sees MP3 and nothing else.
inline std::unique_ptr<ChildProcess> listen_with_gst(const std::string& url) {
  const char* sink = std::getenv("SORVANTI_TEST_SINK");
  return std::make_unique<ChildProcess>(std::vector<std::string>{
      "gst-launch-1.0", "-q", "souphttpsrc", "location=" + url, "iradio-mode=false", "!",
      "mpegaudioparse", "!", "mpg123audiodec", "!", "audioconvert", "!", "audioresample", "!",
      "pulsesink", std::string("device=") + (sink ? sink : "")});
}

}  // namespace testsupport
