// Small pixel-art canvas for drawing our icons, and its conversion to palette images.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "resources/icon_file.h"

namespace resources::art {

using Colour = IconColour;

// The sixteen colours every palette display could show; the 16-colour images use exactly
// these, and the 256-colour images start their palette with them.
const std::vector<Colour>& standard_palette();

class PixelCanvas {
 public:
  PixelCanvas(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels outside the canvas are ignored, so shapes may run off an edge.
  void set(int x, int y, Colour colour);
  void clear(int x, int y);
  std::optional<Colour> at(int x, int y) const;

 private:
  int width_;
  int height_;
  std::vector<std::optional<Colour>> pixels_;  // empty: transparent
};

// How a map character is painted at (x, y); nullopt leaves the pixel as it was.
using Ink = std::function<std::optional<Colour>(int x, int y)>;
struct MapKey {
  char symbol;
  Ink ink;
};
Ink solid(Colour colour);

// Paints a character map onto the canvas from (left, top); '.' and unknown characters are
// left untouched. Throws std::logic_error if rows differ in length.
void paint_map(PixelCanvas& canvas, int left, int top, const std::vector<std::string_view>& rows,
               const std::vector<MapKey>& keys);

// Palette image of the canvas. At 4 bits every colour must be a standard one; at 8 bits the
// standard colours come first and the others follow in order of first use. Throws
// std::logic_error when a colour does not fit.
IconImage to_icon_image(const PixelCanvas& canvas, int bits_per_pixel);

}  // namespace resources::art
