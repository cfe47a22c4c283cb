#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace web_player {

// A class id as stored records keep it: the first three groups little-endian, the last eight
// bytes as they are.
using Guid = std::array<std::uint8_t, 16>;

constexpr Guid make_guid(std::uint32_t a, std::uint16_t b, std::uint16_t c,
                         std::array<std::uint8_t, 8> d) {
  Guid g{};
  for (int i = 0; i < 4; ++i)
    g[i] = static_cast<std::uint8_t>(a >> (8 * i));
  for (int i = 0; i < 2; ++i) {
    g[4 + i] = static_cast<std::uint8_t>(b >> (8 * i));
    g[6 + i] = static_cast<std::uint8_t>(c >> (8 * i));
  }
  for (int i = 0; i < 8; ++i)
    g[8 + i] = d[i];
  return g;
}

inline bool same_guid(std::span<const std::uint8_t> bytes, const Guid& guid) {
  return bytes.size() == guid.size() && std::equal(guid.begin(), guid.end(), bytes.begin());
}

// The shell link class.
inline constexpr Guid kShellLinkClass =
    make_guid(0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
// The platform's Internet folder, the root of every web address in an ID list.
inline constexpr Guid kInternetFolder =
    make_guid(0x871C5380, 0x42A0, 0x1069, {0xA2, 0xEA, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D});
// The platform's large-icon folder view.
inline constexpr Guid kLargeIconView =
    make_guid(0x0057D0E0, 0x3573, 0x11CF, {0xAE, 0x69, 0x08, 0x00, 0x2B, 0x2E, 0x12, 0x62});

}  // namespace web_player
