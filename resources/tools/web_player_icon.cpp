/*
 * Paints a sphere shaded against a fixed light direction, taking land or sea colour from a
 * character map, then paints the hand map over the lower left. The result is converted into one
 * 8-bit palette image. Shading is quantised to kShadeSteps + 1 levels so that land, sea, rim, hand
 * and the sixteen standard colours stay well within the 256 entries that to_icon_image() allows.
 */
#include "resources/tools/web_player_icon.h"

#include <cmath>

#include "resources/tools/pixel_art.h"

namespace resources::art {
namespace {

constexpr int kSize = 32;
// These place the globe right of centre and high, spanning x 9 to 31 and y 1.5 to 23.5. That
// leaves the lower left clear for the hand painted from row 17.
constexpr double kCentreX = 20.0;
constexpr double kCentreY = 12.5;
constexpr double kRadius = 11.0;
constexpr int kShadeSteps = 7;  // few light levels keep the palette small

// h skin, H skin in shadow, k outline, u sleeve, w cuff.
const std::vector<std::string_view> kHand = {
    "...kkkkkkkkk.",  //
    "uwkhhhhhhhhhk",  //
    "uwkhhhhhHkkk.",  //
    "uwkhhhhhhk...",  //
    "uwkhhhhHkk...",  //
    "uwkhhhhhhk...",  //
    "uwkhhhhHkk...",  //
    "uwkHhhhhk....",  //
    "uw.kkkkk.....",  //
};

// Land on the globe, drawn by hand: not a real map, two continents and the edge of a third.
const std::vector<std::string_view> kLand = {
    "................................",  //
    "................................",  //
    "...............####.............",  //
    ".............########...........",  //
    "............##########....##....",  //
    "............###########..####...",  //
    ".............##########..#####..",  //
    "..............########...######.",  //
    "...............#####.....######.",  //
    "................###......#####..",  //
    ".................##.......####..",  //
    "..................###.....###...",  //
    ".................#####....##....",  //
    ".................######...#.....",  //
    "..................######........",  //
    "..................#####.........",  //
    "...................####.........",  //
    "...................###..........",  //
    "....................##..........",  //
    "....................#...........",  //
    "................................",  //
    "................................",  //
    "................................",  //
    "................................",  //
};

// Rows past the map count as sea. The column is not bounds-checked, so x must stay below 32, which
// paint_globe guarantees by looping only to kSize.
bool is_land(int x, int y) {
  return y < static_cast<int>(kLand.size()) &&
         kLand[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
}

// Scales a channel between 40% of base at step 0 and all of it at kShadeSteps, with rounding. For
// example, lit(190, 0) = 76 and lit(190, 7) = 190.
std::uint8_t lit(int base, int step) {
  const double light = 0.4 + 0.6 * step / kShadeSteps;
  return static_cast<std::uint8_t>(std::lround(std::min(255.0, base * light)));
}

void paint_globe(PixelCanvas& canvas) {
  const double lx = -0.5, ly = -0.6, lz = 0.62;  // light from the upper left, in front
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The pixel centre's offset from the globe centre, measured in radii, so d2 <= 1 exactly
      // inside the disc.
      const double dx = (x + 0.5 - kCentreX) / kRadius;
      const double dy = (y + 0.5 - kCentreY) / kRadius;
      const double d2 = dx * dx + dy * dy;
      if (d2 > 1.0) continue;
      // A ring about 1.2 pixels wide inside the edge is painted flat as the rim. With radius 11,
      // these are the pixels whose d2 lies between about 0.794 and 1.
      if (d2 > std::pow(1.0 - 1.2 / kRadius, 2)) {
        canvas.set(x, y, {16, 40, 110});  // rim
        continue;
      }
      // (dx, dy, dz) is the surface normal of a unit sphere. Diffuse light is its dot product with
      // the light vector, clamped at 0 for surfaces turned away.
      const double dz = std::sqrt(1.0 - d2);
      const double diffuse = std::max(0.0, dx * lx + dy * ly + dz * lz);
      // For example, diffuse 0.5 gives lround(3.5) = step 4. Values above 1 are clamped first, so
      // the step never exceeds kShadeSteps.
      const int step = static_cast<int>(std::lround(std::min(1.0, diffuse) * kShadeSteps));
      if (is_land(x, y))
        canvas.set(x, y, {lit(60, step), lit(190, step), lit(70, step)});
      else
        canvas.set(x, y, {lit(40, step), lit(120, step), lit(245, step)});
    }
  }
}

}  // namespace

std::vector<IconImage> web_player_icon_images() {
  PixelCanvas canvas(kSize, kSize);
  paint_globe(canvas);
  // Painted after the globe so the hand covers it across rows 17 to 25. Dots in the map leave
  // globe or transparent pixels showing.
  paint_map(canvas, 0, 17, kHand,
            {{'h', solid({250, 214, 170})},
             {'H', solid({214, 162, 118})},
             {'k', solid({70, 44, 30})},
             {'u', solid({40, 60, 160})},
             {'w', solid({255, 255, 255})}});
  return {to_icon_image(canvas, 8)};
}

}  // namespace resources::art
