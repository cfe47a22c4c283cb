// libFuzzer target for the icon reader: any bytes either fail cleanly or give images that
// our writer takes back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "resources/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<resources::IconImage> images;
  try {
    images = resources::decode_icon(std::span(data, size));
  } catch (const resources::MalformedIconFile&) {
    return 0;
  }
  // A file that names fewer colours than its depth allows comes back with the full table.
  const auto again = resources::decode_icon(resources::encode_icon(images));
  if (again.size() != images.size()) std::abort();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto& a = images[i];
    const auto& b = again[i];
    if (a.width != b.width || a.height != b.height || a.bits_per_pixel != b.bits_per_pixel ||
        a.indices != b.indices || a.mask != b.mask ||
        !std::equal(a.palette.begin(), a.palette.end(), b.palette.begin()))
      std::abort();
  }
  return 0;
}
