// libFuzzer target for the player's stored state record, both ways: any bytes either are
// refused with a runtime error or are a record that our writer gives back byte for byte; and
// any settings made of the bytes are either refused by the writer or read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "forms/runtime_error.h"
#include "player/component/state_record.h"

namespace {

void read_then_write(const std::uint8_t* data, std::size_t size) {
  player::PlayerSettings settings;
  try {
    settings = player::decode_state_record(std::span(data, size));
  } catch (const forms::RuntimeError&) {
    return;
  }
  // Every field of the record is kept exactly (doubles by their bits, strings as UTF-16 with
  // their surrogate pairs), so the writer must give the same bytes.
  const auto again = player::encode_state_record(settings);
  if (!std::equal(again.begin(), again.end(), data, data + size)) std::abort();
}

// Any bytes as text now and then; mostly texts up to past the record's 64 KiB.
std::string text(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeRandomLengthString(64);
  return std::string(in.ConsumeIntegralInRange<std::size_t>(0, 33'000), 'a');
}

void write_then_read(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  player::PlayerSettings s;
  s.url = text(in);
  s.default_frame = text(in);
  s.base_url = text(in);
  s.ui_mode = text(in);
  s.sami_style = text(in);
  s.sami_lang = text(in);
  s.sami_filename = text(in);
  s.captioning_id = text(in);
  // Doubles from any bits, NaNs included: they are compared by their bits.
  const auto bits = [&] { return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>()); };
  s.rate = bits();
  s.current_position = bits();
  s.balance = in.ConsumeIntegral<std::int32_t>();
  s.volume = in.ConsumeIntegral<std::int32_t>();
  s.mute = in.ConsumeBool();
  s.full_screen = in.ConsumeBool();
  s.extent_width = in.ConsumeIntegral<std::uint32_t>();
  std::vector<std::uint8_t> bytes;
  try {
    bytes = player::encode_state_record(s);
  } catch (const player::InvalidStateRecord&) {
    return;
  }
  const player::PlayerSettings back = player::decode_state_record(bytes);  // throws: a crash
  const auto bits_of = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  if (bits_of(back.rate) != bits_of(s.rate) ||
      bits_of(back.current_position) != bits_of(s.current_position))
    std::abort();
  auto read = back, written = s;
  read.rate = written.rate = read.current_position = written.current_position = 0;
  if (read != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  read_then_write(data, size);
  write_then_read(data, size);
  return 0;
}
