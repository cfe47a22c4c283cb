// libFuzzer target for ICY metadata: the first byte picks the interval, the rest is the stream.
// Audio and titles must come out the same whole, in two pieces and byte by byte, and never more
// audio than came in.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "player/engine/reader/icy_metadata.h"

namespace {

using player::reader::IcyStripper;

struct Stripped {
  std::string audio;
  std::vector<std::string> titles;
  bool operator==(const Stripped&) const = default;
};

Stripped strip(std::size_t metaint, std::string_view bytes, const std::vector<std::size_t>& cuts) {
  IcyStripper stripper(metaint);
  Stripped out;
  std::size_t from = 0;
  for (std::size_t to : cuts) {
    stripper.feed(bytes.substr(from, to - from), out.audio, out.titles);
    from = to;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Small intervals, so blocks come often; 0 is a stream without metadata.
  const std::size_t metaint = data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto n = bytes.size();

  const auto whole = strip(metaint, bytes, {n});
  if (whole.audio.size() > n) std::abort();
  const std::size_t cut = (data[0] * 7919u + n) % (n + 1);
  if (!(strip(metaint, bytes, {cut, n}) == whole)) std::abort();
  if (n <= 4096) {
    std::vector<std::size_t> bytewise(n);
    for (std::size_t i = 0; i < n; ++i)
      bytewise[i] = i + 1;
    if (!(strip(metaint, bytes, bytewise) == whole)) std::abort();
  }
  // The title reader alone, on any bytes as a block.
  if (const auto title = player::reader::icy_stream_title(bytes); title && title->size() > n)
    std::abort();
  return 0;
}
