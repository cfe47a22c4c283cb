#pragma once

#include <cstdint>
#include <span>

namespace testsupport {

// The share of a window's energy found at `hz` (Goertzel): about 1 for a pure tone at hz,
// near 0 for a tone elsewhere or for noise; 0 for digital silence.
double tone_share(std::span<const int16_t> samples, double hz, int sample_rate);

// Root mean square of the samples, relative to full scale (0 .. 1).
double rms(std::span<const int16_t> samples);

}  // namespace testsupport
