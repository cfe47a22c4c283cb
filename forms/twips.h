#pragma once

#include <cmath>

namespace forms {

// Positions and sizes of windows and controls are kept in twips, 1/1440 inch: 15 to a pixel at
// 96 dots per inch, the only resolution the designs were drawn for.
inline constexpr int kTwipsPerPixel = 15;

inline int to_pixels(double twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline float to_twips(int pixels) {
  return static_cast<float>(pixels * kTwipsPerPixel);
}

}  // namespace forms
