#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The image list's stored state: a 20-byte header (its own size, the image width and height
// in pixels, the mask colour as 0x00BBGGRR, the number of images), then each image as a
// 32-bit length and a device-independent bitmap of 24 bits per pixel (a 40-byte header, then
// bottom-up rows padded to four bytes). Little-endian throughout.
namespace web_player {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ListImage {
  int width = 1, height = 1;
  std::vector<Rgb> pixels;  // top row first
  friend bool operator==(const ListImage&, const ListImage&) = default;
};

struct ImageListState {
  int image_width = 24, image_height = 24;
  Rgb mask_color{192, 192, 192};  // silver
  std::vector<ListImage> images;
  friend bool operator==(const ImageListState&, const ImageListState&) = default;
};

inline constexpr std::uint32_t kImageListHeaderSize = 20;
inline constexpr int kMaxImageSide = 256;
inline constexpr std::uint32_t kMaxImages = 1024;

// The image list the web player windows carry: 24 x 24, silver mask, six black 1 x 1 images.
ImageListState web_player_icons();

// Throws InvalidStoredState for a state the reader would refuse (sizes out of range, too many
// images, an image whose pixels do not fill it).
std::vector<std::uint8_t> encode_image_list_state(const ImageListState& state);

// Reads a record. A short, long or inconsistent one (a wrong header size, sizes out of range,
// an image whose length or bitmap header does not match its pixels, a bitmap other than 24
// bits uncompressed) raises forms::RuntimeError naming the offset and the fault; it never
// reads outside the bytes given.
ImageListState decode_image_list_state(std::span<const std::uint8_t> record);

}  // namespace web_player
