/*
 * Implements the pixel-art canvas, a row-major grid of optional colours in which an empty slot is
 * transparent. paint_map() fills it from character maps through per-symbol inks. to_icon_image()
 * then turns it into a palette image plus a one-entry-per-pixel AND mask. The standard palette is
 * built once, on first use, and every converted image starts from a copy of it.
 */
#include "resources/tools/pixel_art.h"

#include <algorithm>
#include <stdexcept>

namespace resources::art {

const std::vector<Colour>& standard_palette() {
  static const std::vector<Colour> palette = {
      {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  return palette;
}

// Every pixel starts empty (transparent). The product is taken in size_t so that width times
// height is not computed in int.
PixelCanvas::PixelCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

void PixelCanvas::set(int x, int y, Colour colour) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_)
    pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
}

void PixelCanvas::clear(int x, int y) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_)
    pixels_[static_cast<std::size_t>(y) * width_ + x].reset();
}

// Unlike set() and clear(), this reads through vector::at, so a position whose flat index passes
// the end throws std::out_of_range instead of being ignored.
std::optional<Colour> PixelCanvas::at(int x, int y) const {
  return pixels_.at(static_cast<std::size_t>(y) * width_ + x);
}

Ink solid(Colour colour) {
  return [colour](int, int) { return std::optional<Colour>(colour); };
}

void paint_map(PixelCanvas& canvas, int left, int top, const std::vector<std::string_view>& rows,
               const std::vector<MapKey>& keys) {
  // Each row is compared with the first only when it is reached, so rows above a ragged one are
  // already painted when the exception is thrown.
  for (std::size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].size() != rows.front().size()) throw std::logic_error("ragged pixel map");
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      // Linear search by symbol. If two keys share a symbol, the first one listed wins.
      auto key = std::find_if(keys.begin(), keys.end(),
                              [&](const MapKey& k) { return k.symbol == rows[y][x]; });
      if (key == keys.end()) continue;
      const int px = left + static_cast<int>(x);
      const int py = top + static_cast<int>(y);
      // The ink is given the offset canvas position, not the map position. A nullopt result leaves
      // the pixel unchanged.
      if (auto colour = key->ink(px, py)) canvas.set(px, py, *colour);
    }
  }
}

IconImage to_icon_image(const PixelCanvas& canvas, int bits_per_pixel) {
  IconImage image;
  image.width = canvas.width();
  image.height = canvas.height();
  image.bits_per_pixel = bits_per_pixel;
  image.palette = standard_palette();
  // This is 16 at 4 bits and 256 at 8. Since the palette already holds the 16 standard colours, a
  // 4-bit image has no room for any other colour.
  const std::size_t capacity = std::size_t{1} << bits_per_pixel;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const auto colour = canvas.at(x, y);
      // Mask 1 marks a transparent pixel and 0 an opaque one, one entry per pixel in row order.
      image.mask.push_back(colour ? 0 : 1);
      if (!colour) {
        image.indices.push_back(0);  // black under a set mask bit: the screen shows through
        continue;
      }
      // An existing entry is reused. New colours are appended in order of first appearance,
      // scanning rows top to bottom and left to right.
      auto found = std::find(image.palette.begin(), image.palette.end(), *colour);
      if (found == image.palette.end()) {
        if (image.palette.size() == capacity)
          throw std::logic_error("icon drawing uses more colours than its depth holds");
        image.palette.push_back(*colour);
        found = image.palette.end() - 1;
      }
      image.indices.push_back(static_cast<std::uint8_t>(found - image.palette.begin()));
    }
  }
  return image;
}

}  // namespace resources::art
