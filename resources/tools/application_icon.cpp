/*
 * Draws the four application icon images from two square character maps. Each map is painted onto
 * a canvas whose side is the map's row count, then turned into a palette image. The key set
 * depends on depth. At 4 bits, plain_keys() uses only standard palette entries, so to_icon_image()
 * never has to add a colour. At 8 bits, shaded_keys() computes gradients from pixel position, and
 * those colours are appended after the sixteen standard ones.
 */
#include "resources/tools/application_icon.h"

#include "resources/tools/pixel_art.h"

namespace resources::art {
namespace {

// D page outline, W highlight and folded flap, S page, k speaker, g magnet shine,
// c speaker cone, B sound waves, N note.
const std::vector<std::string_view> kSmall = {
    "..DDDDDDDDD.....", "..DWWWWWWWDD....", "..DWSSSSSSDWD...", "..DWSSSSSSDDDD..",
    "..DWSSSSSSSSSD..", "..DWSSSSkSSBSD..", "..DWSSSkkSSSBD..", "..DWkkkckSBSBD..",
    "..DWkgkckSBSBD..", "..DWkkkckSBSBD..", "..DWSSSkkSSSBD..", "..DWSSSSkSSBSD..",
    "..DWSSSSSSSSSD..", "..DWSSSSSSSSSD..", "..DWSSSSSSSSSD..", "..DDDDDDDDDDDD..",
};

// Uses the same keys as kSmall in 32 rows of 32. Only this map uses N, so the note appears only in
// the 32 x 32 images.
const std::vector<std::string_view> kLarge = {
    "................................",  //
    "..DDDDDDDDDDDDDDD...............",  //
    "..DWWWWWWWWWWWWWDD..............",  //
    "..DWSSSSSSSSSSSSDWD.............",  //
    "..DWSSSSSSSSSSSSDWWD............",  //
    "..DWSSSSSSSSSSSSDWWWD...........",  //
    "..DWSSSSSSSSSSSSDDDDDD..........",  //
    "..DWSSSSSSSSSSSSSSSSSD..........",  //
    "..DWSSSSSSSSSSSSSSSSSD......NN..",  //
    "..DWSSSSSSSSSSSSSSSSSD......NNN.",  //
    "..DWSSSSSSSSkSSSSSSSSD......N.N.",  //
    "..DWSSSSSSSkkSSSBSSSSD......N.NN",  //
    "..DWSSSSSSkckSSSSBSSSD......N..N",  //
    "..DWSSSSSkcckSSSSSBSSD......N..N",  //
    "..DWSkkkkccckSBSSSBSSD......N..N",  //
    "..DWSkgkkccckSSBSSBSSD......N.N.",  //
    "..DWSkgkkccckSSBSSBSSD......N.N.",  //
    "..DWSkgkkccckSSBSSBSSD......N...",  //
    "..DWSkgkkccckSSBSSBSSD......N...",  //
    "..DWSkgkkccckSSBSSBSSD......N...",  //
    "..DWSkkkkccckSBSSSBSSD......N...",  //
    "..DWSSSSSkcckSSSSSBSSD......N...",  //
    "..DWSSSSSSkckSSSSBSSSD......N...",  //
    "..DWSSSSSSSkkSSSBSSSSD...NNNN...",  //
    "..DWSSSSSSSSkSSSSSSSSD..NNNNN...",  //
    "..DWSSSSSSSSSSSSSSSSSD..NNNNN...",  //
    "..DWSSSSSSSSSSSSSSSSSD...NNN....",  //
    "..DWSSSSSSSSSSSSSSSSSD..........",  //
    "..DWSSSSSSSSSSSSSSSSSD..........",  //
    "..DWSSSSSSSSSSSSSSSSSD..........",  //
    "..DDDDDDDDDDDDDDDDDDDD..........",  //
    "................................",  //
};

// The sixteen standard colours only.
std::vector<MapKey> plain_keys() {
  // Each symbol takes a standard colour by index. D, g and c all take index 8, so at 4 bits the
  // outline, magnet shine and cone share one grey.
  const auto& p = standard_palette();
  return {{'D', solid(p[8])}, {'W', solid(p[15])}, {'S', solid(p[7])},  {'k', solid(p[0])},
          {'g', solid(p[8])}, {'c', solid(p[8])},  {'B', solid(p[12])}, {'N', solid(p[4])}};
}

// Linear step from `from` to `to`, truncating toward zero: step 0 gives `from` and step == steps
// gives `to`. For example, mix(232, 168, 16, 32) = 232 + (-64 * 16) / 32 = 200. `steps` must not
// be zero; here it is size or 2 * size.
std::uint8_t mix(int from, int to, int step, int steps) {
  return static_cast<std::uint8_t>(from + (to - from) * step / steps);
}

// Shaded: the page darkens from its top-left corner, light falls on the cone and the note.
std::vector<MapKey> shaded_keys(int size) {
  // x + y runs from 0 to 2 * (size - 1), so dividing by 2 * size keeps the page just short of 168.
  // At size 16, pixel (4, 5) gives mix(232, 168, 9, 32) = 232 - 18 = 214.
  const int span = 2 * size;
  auto grey = [](std::uint8_t v) { return Colour{v, v, v}; };
  return {
      {'D', solid({96, 96, 104})},
      {'W', solid({252, 252, 252})},
      {'S', [=](int x, int y) { return std::optional(grey(mix(232, 168, x + y, span))); }},
      {'k', solid({28, 28, 32})},
      {'g', solid({110, 110, 118})},
      {'c', [=](int, int y) { return std::optional(grey(mix(150, 60, y, size))); }},
      {'B',
       [=](int, int y) {
         // Red falls with y while green and blue stay fixed. Because y stops at size - 1, the last
         // row ends one step short of 20.
         return std::optional(Colour{mix(70, 20, y, size), 110, 230});
       }},
      {'N',
       [=](int, int y) {
         return std::optional(Colour{20, 40, mix(200, 110, y, size)});
       }},
  };
}

// Inks receive canvas coordinates, which equal map coordinates here because painting starts at (0,
// 0). Exactly 4 bits selects the plain keys; any other depth selects the shaded ones.
IconImage draw(const std::vector<std::string_view>& map, int bits_per_pixel) {
  const int size = static_cast<int>(map.size());
  PixelCanvas canvas(size, size);
  paint_map(canvas, 0, 0, map, bits_per_pixel == 4 ? plain_keys() : shaded_keys(size));
  return to_icon_image(canvas, bits_per_pixel);
}

}  // namespace

std::vector<IconImage> application_icon_images() {
  return {draw(kSmall, 4), draw(kSmall, 8), draw(kLarge, 4), draw(kLarge, 8)};
}

}  // namespace resources::art
