#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The browser's stored state: the record a web player window's design keeps for its browser
// and hands to it at creation. A fixed part of 76 bytes (the size of the fixed part, the
// extent in HIMETRIC, the folder view settings) followed by a shell link that holds the start
// location. Little-endian throughout.
namespace web_player {

struct BrowserState {
  std::uint32_t extent_width = 9525;    // HIMETRIC (0.01 mm): 5400 twips
  std::uint32_t extent_height = 19288;  // 10935 twips
  // How the browser would show a folder of files; kept, never used.
  std::uint32_t folder_view_mode = 1;  // large icons
  std::uint32_t folder_view_flags = 0x201;
  // Where the browser stands at creation; "" for nowhere. It is not loaded by itself.
  std::string start_location;

  friend bool operator==(const BrowserState&, const BrowserState&) = default;
};

inline constexpr std::uint32_t kBrowserFixedPartSize = 76;

// Throws InvalidStoredState for a state the reader would refuse (an extent of zero or of
// kilometres, a start location that is no encoded web address).
std::vector<std::uint8_t> encode_browser_state(const BrowserState& state);

// Reads a record. A short, long or inconsistent one (a wrong size field, a link of another
// class, a link with parts a browser does not use, an ID list whose items do not add up, a
// missing terminal block, an extent of zero) raises forms::RuntimeError naming the offset and
// the fault; it never reads outside the bytes given.
BrowserState decode_browser_state(std::span<const std::uint8_t> record);

// The extent in twips, as the window lays the browser out (1440 twips to 2540 HIMETRIC).
int himetric_to_twips(std::uint32_t himetric);

}  // namespace web_player
