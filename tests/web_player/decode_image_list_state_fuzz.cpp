// libFuzzer target for the image list's stored state: any bytes either fail cleanly or give a
// state that our writer writes back into the same state.
#include <cstdint>
#include <cstdlib>

#include "forms/runtime_error.h"
#include "web_player/stored_state/image_list_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  web_player::ImageListState state;
  try {
    state = web_player::decode_image_list_state(std::span(data, size));
  } catch (const forms::RuntimeError&) {
    return 0;
  }
  if (web_player::decode_image_list_state(web_player::encode_image_list_state(state)) != state)
    std::abort();
  return 0;
}
