/*
 * Measures windows of 16-bit samples: tone_share runs a Goertzel filter at one frequency and
 * compares its power with the window's energy, and rms gives the level.
 */
#include "tests/support/servers/tone_detector.h"

#include <cmath>
#include <numbers>

namespace testsupport {

double tone_share(std::span<const int16_t> samples, double hz, int sample_rate) {
  if (samples.empty()) return 0.0;
  // Radians per sample: 440 Hz at 44100 Hz gives about 0.0627.
  const double w = 2.0 * std::numbers::pi * hz / sample_rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0;
  double s2 = 0.0;
  double energy = 0.0;
  for (int16_t v : samples) {
    const double x = v / 32768.0;
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
    energy += x * x;
  }
  if (energy <= 0.0) return 0.0;
  // With the note below, 2 (N A / 2)^2 / (N · N A^2 / 2) = 1 for a pure tone.
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;  // |X(hz)|^2
  // A sine of amplitude A over N samples has |X|^2 = (N A / 2)^2 and energy N A^2 / 2.
  return 2.0 * power / (static_cast<double>(samples.size()) * energy);
}

double rms(std::span<const int16_t> samples) {
  if (samples.empty()) return 0.0;
  double energy = 0.0;
  for (int16_t v : samples) {
    const double x = v / 32768.0;
    energy += x * x;
  }
  return std::sqrt(energy / static_cast<double>(samples.size()));
}

}  // namespace testsupport
