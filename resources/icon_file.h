// The Windows icon file (.ico) with palette images: our own writer and reader.
//
// A file is a 6-byte directory header, one 16-byte entry per image, then each image as a
// 40-byte BITMAPINFOHEADER (height stored doubled: colour rows plus mask rows), a colour
// table of 2^depth BGRX entries, the colour indices (rows bottom-up, each row padded to
// 4 bytes) and the 1-bit AND mask (same row order and padding). Little-endian throughout.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace resources {

struct IconColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const IconColour&, const IconColour&) = default;
};

struct IconImage {
  int width = 0;           // 1 to 256 pixels
  int height = 0;          // 1 to 256 pixels
  int bits_per_pixel = 0;  // 1, 4 or 8
  // At most 2^bits_per_pixel colours; a file always stores the full table, so a shorter
  // palette comes back from the reader padded with black.
  std::vector<IconColour> palette;
  // One palette index per pixel, rows top to bottom, width * height entries.
  std::vector<std::uint8_t> indices;
  // One entry per pixel in the same order: 1 where the AND mask is set, i.e. the pixel is
  // transparent (its index should then name black), 0 where the colour shows.
  std::vector<std::uint8_t> mask;
  friend bool operator==(const IconImage&, const IconImage&) = default;
};

// The images given cannot be written as an icon file (sizes, depth, palette, indices).
class InvalidIconImage : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The bytes are not an icon file this reader accepts: truncated, inconsistent, overlapping,
// or of a kind it does not read (PNG images, true-colour depths, compression).
class MalformedIconFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the images in the order given. Throws InvalidIconImage.
std::vector<std::uint8_t> encode_icon(const std::vector<IconImage>& images);

// Reads every image in file order. Throws MalformedIconFile; never reads outside `file`.
std::vector<IconImage> decode_icon(std::span<const std::uint8_t> file);

// Bytes one image takes in a file: header, full colour table, colour bits and mask.
std::size_t icon_image_byte_count(int width, int height, int bits_per_pixel);

}  // namespace resources
