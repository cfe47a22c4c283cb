#include "forms/color.h"

#include <array>

namespace forms {
namespace {

// The standard colour scheme, by system colour number: the one place its shades live.
constexpr std::array<FixedColor, 25> kStandardScheme{{
    {192, 192, 192},  //  0 scroll bar
    {0, 128, 128},    //  1 desktop
    {0, 0, 128},      //  2 active title bar
    {128, 128, 128},  //  3 inactive title bar
    {192, 192, 192},  //  4 menu bar
    {255, 255, 255},  //  5 window background
    {0, 0, 0},        //  6 window frame
    {0, 0, 0},        //  7 menu text
    {0, 0, 0},        //  8 window text
    {255, 255, 255},  //  9 active title bar text
    {192, 192, 192},  // 10 active border
    {192, 192, 192},  // 11 inactive border
    {128, 128, 128},  // 12 application workspace
    {0, 0, 128},      // 13 highlight
    {255, 255, 255},  // 14 highlighted text
    {192, 192, 192},  // 15 button face
    {128, 128, 128},  // 16 button shadow
    {128, 128, 128},  // 17 disabled text
    {0, 0, 0},        // 18 button text
    {192, 192, 192},  // 19 inactive title bar text
    {255, 255, 255},  // 20 button highlight
    {0, 0, 0},        // 21 3-D dark shadow
    {223, 223, 223},  // 22 3-D light
    {0, 0, 0},        // 23 tool tip text
    {255, 255, 225},  // 24 tool tip background
}};

Gdk::RGBA rgba(const FixedColor& c) {
  Gdk::RGBA out;
  out.set_rgba_u(static_cast<gushort>(c.red * 257), static_cast<gushort>(c.green * 257),
                 static_cast<gushort>(c.blue * 257));
  return out;
}

}  // namespace

Gdk::RGBA to_rgba(const Color& color) {
  if (const auto* fixed = std::get_if<FixedColor>(&color)) return rgba(*fixed);
  const int index = std::get<SystemColor>(color).index;
  // An unknown number draws as window text rather than failing a window that only shows it.
  if (index < 0 || index >= static_cast<int>(kStandardScheme.size()))
    return rgba(kStandardScheme[8]);
  return rgba(kStandardScheme[static_cast<std::size_t>(index)]);
}

}  // namespace forms
