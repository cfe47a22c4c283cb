#pragma once

#include <cstddef>
#include <vector>

namespace testsupport {

struct ToneFigures {
  double frequency = 0;  // Hz
  double thd_n_db = 0;   // all else from 20 Hz to 20 kHz against the tone
};

// The frequency and THD+N of a steady tone, as the benchmark measures them: the peak of the
// spectrum of `samples` (the largest power of two of them, 4-term Blackman-Harris window, side
// lobes under -92 dB), placed between bins by a parabola through the log powers.
ToneFigures tone_figures(const std::vector<float>& samples, int rate);

// The power of the spectrum of `samples` near `hz`, in dB against its strongest tone (same
// window as above); how much of a tone that should not be there is there.
double level_near(const std::vector<float>& samples, int rate, double hz);

}  // namespace testsupport
