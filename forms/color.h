#pragma once

#include <cstdint>
#include <variant>

#include <gdkmm/rgba.h>

namespace forms {

// A colour as a design stores it: a fixed RGB value, or a system colour by its number, which
// takes its shade from the colour scheme when the window is drawn.
struct FixedColor {
  std::uint8_t red = 0, green = 0, blue = 0;
};
struct SystemColor {
  int index = 0;  // 8 window text, 9 active title text, 18 button text, ...
};
using Color = std::variant<FixedColor, SystemColor>;

// The shade a colour takes on screen. System colours follow the standard colour scheme.
Gdk::RGBA to_rgba(const Color& color);

}  // namespace forms
