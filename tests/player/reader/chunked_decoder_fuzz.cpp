// libFuzzer target for chunked transfer encoding: the body and the outcome must be the same
// whole, in two pieces and byte by byte, and never more body than came in.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "player/engine/reader/chunked_decoder.h"

namespace {

using player::reader::ChunkedDecoder;

struct Decoded {
  ChunkedDecoder::Status status = ChunkedDecoder::Status::Ok;
  std::string body;
  std::string why;
  bool operator==(const Decoded&) const = default;
};

Decoded decode(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  ChunkedDecoder decoder;
  Decoded out;
  std::size_t from = 0;
  for (std::size_t to : cuts) {
    out.status = decoder.feed(bytes.substr(from, to - from), out.body);
    from = to;
  }
  out.why = decoder.why();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto whole = decode(bytes, {size});
  if (whole.body.size() > size) std::abort();
  const std::size_t cut = size == 0 ? 0 : (data[0] * 7919u + size) % (size + 1);
  if (!(decode(bytes, {cut, size}) == whole)) std::abort();
  if (size <= 4096) {
    std::vector<std::size_t> bytewise(size);
    for (std::size_t i = 0; i < size; ++i)
      bytewise[i] = i + 1;
    if (!(decode(bytes, bytewise) == whole)) std::abort();
  }
  return 0;
}
