// libFuzzer target for the image list's stored state, both ways: any bytes either fail cleanly
// or give a state that our writer writes back into the same state; and any state made of the
// bytes is either refused by the writer or read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "forms/runtime_error.h"
#include "web_player/stored_state/image_list_state.h"
#include "web_player/stored_state/invalid_stored_state.h"

namespace {

void read_then_write(const std::uint8_t* data, std::size_t size) {
  web_player::ImageListState state;
  try {
    state = web_player::decode_image_list_state(std::span(data, size));
  } catch (const forms::RuntimeError&) {
    return;
  }
  if (web_player::decode_image_list_state(web_player::encode_image_list_state(state)) != state)
    std::abort();
}

int side(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange(-1, web_player::kMaxImageSide + 1);
}

void write_then_read(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  web_player::ImageListState state;
  state.image_width = side(in);
  state.image_height = side(in);
  state.mask_color = {in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>(),
                      in.ConsumeIntegral<std::uint8_t>()};
  const std::size_t count = in.ConsumeBool() ? web_player::kMaxImages + in.ConsumeIntegral<bool>()
                                             : in.ConsumeIntegralInRange(0, 4);
  for (std::size_t i = 0; i < count; ++i) {
    web_player::ListImage image;
    image.width = i < 4 ? side(in) : 1;
    image.height = i < 4 ? side(in) : 1;
    // Sometimes a pixel short or over.
    const int area = std::max(image.width, 0) * std::max(image.height, 0);
    const int off = i < 4 ? in.ConsumeIntegralInRange(-1, 1) : 0;
    image.pixels.resize(static_cast<std::size_t>(std::max(area + off, 0)),
                        {in.ConsumeIntegral<std::uint8_t>(), 0, 0});
    state.images.push_back(std::move(image));
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = web_player::encode_image_list_state(state);
  } catch (const web_player::InvalidStoredState&) {
    return;
  }
  if (web_player::decode_image_list_state(bytes) != state) std::abort();  // or throws: a crash
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  read_then_write(data, size);
  write_then_read(data, size);
  return 0;
}
