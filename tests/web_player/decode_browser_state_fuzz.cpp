// libFuzzer target for the browser's stored state, both ways: any bytes either fail cleanly or
// give a state that our writer writes back into the same state; and any state made of the
// bytes is either refused by the writer or read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "forms/runtime_error.h"
#include "web_player/stored_state/browser_state.h"
#include "web_player/stored_state/invalid_stored_state.h"

namespace {

void read_then_write(const std::uint8_t* data, std::size_t size) {
  web_player::BrowserState state;
  try {
    state = web_player::decode_browser_state(std::span(data, size));
  } catch (const forms::RuntimeError&) {
    return;
  }
  if (web_player::decode_browser_state(web_player::encode_browser_state(state)) != state)
    std::abort();
}

void write_then_read(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  web_player::BrowserState state;
  state.extent_width = in.ConsumeIntegralInRange<std::uint32_t>(0, 1'100'000);
  state.extent_height = in.ConsumeIntegralInRange<std::uint32_t>(0, 1'100'000);
  state.folder_view_mode = in.ConsumeIntegral<std::uint32_t>();
  state.folder_view_flags = in.ConsumeIntegral<std::uint32_t>();
  // Mostly addresses of every length up to past the ID list's 64 KiB; now and then any bytes.
  if (in.ConsumeBool()) {
    state.start_location = in.ConsumeRandomLengthString();
  } else {
    state.start_location.assign(in.ConsumeIntegralInRange<std::size_t>(0, 33'000), 'a');
    if (!state.start_location.empty()) state.start_location[0] = in.ConsumeIntegral<char>();
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = web_player::encode_browser_state(state);
  } catch (const web_player::InvalidStoredState&) {
    return;
  }
  if (web_player::decode_browser_state(bytes) != state) std::abort();  // or throws: a crash too
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  read_then_write(data, size);
  write_then_read(data, size);
  return 0;
}
