// libFuzzer target for the player's stored state record: any bytes either are refused with a
// runtime error or are a record that our writer gives back byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "forms/runtime_error.h"
#include "player/component/state_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  player::PlayerSettings settings;
  try {
    settings = player::decode_state_record(std::span(data, size));
  } catch (const forms::RuntimeError&) {
    return 0;
  }
  // Every field of the record is kept exactly (doubles by their bits, strings as UTF-16 with
  // their surrogate pairs), so the writer must give the same bytes.
  const auto again = player::encode_state_record(settings);
  if (!std::equal(again.begin(), again.end(), data, data + size)) std::abort();
  return 0;
}
