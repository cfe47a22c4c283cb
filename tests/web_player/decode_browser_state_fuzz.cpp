// libFuzzer target for the browser's stored state: any bytes either fail cleanly or give a
// state that our writer writes back into the same state.
#include <cstdint>
#include <cstdlib>

#include "forms/runtime_error.h"
#include "web_player/stored_state/browser_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  web_player::BrowserState state;
  try {
    state = web_player::decode_browser_state(std::span(data, size));
  } catch (const forms::RuntimeError&) {
    return 0;
  }
  if (web_player::decode_browser_state(web_player::encode_browser_state(state)) != state)
    std::abort();
  return 0;
}
