/*
 * Checks tone_share and rms on synthetic 100 ms windows of 16-bit samples at 44.1 kHz. sine builds
 * a tone, optionally mixed with a second one. Each case bounds the share found at the asked
 * frequency, from loud and faint tones through a neighbour's tone, an equal mix, seeded noise and
 * silence.
 */
#include "tests/support/servers/tone_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int rate = 44100;
// 44100 / 10 gives 4410 samples, a tenth of a second.
constexpr size_t window = rate / 10;

std::vector<int16_t> sine(double hz, double amplitude, double other_hz = 0,
                          double other_amplitude = 0) {
  std::vector<int16_t> out(window);
  for (size_t i = 0; i < window; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double v = amplitude * std::sin(2 * std::numbers::pi * hz * t) +
                     other_amplitude * std::sin(2 * std::numbers::pi * other_hz * t);
    // Scaled to full scale: amplitude 0.5 gives peaks of lround(16383.5) = 16384.
    out[i] = static_cast<int16_t>(std::lround(v * 32767));
  }
  return out;
}

TEST(ToneShare, FindsTheToneWhateverItsLoudnessAndOnlyIt) {
  struct Case {
    const char* what;
    std::vector<int16_t> samples;
    double hz;
    double min_share;
    double max_share;
  };
  // The fixed seed gives the noise case the same samples on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise_value(-8000, 8000);
  std::vector<int16_t> noise(window);
  for (auto& v : noise)
    v = static_cast<int16_t>(noise_value(random));

  const std::vector<Case> cases{
      {"loud tone", sine(660, 0.5), 660, 0.95, 1.05},
      {"faint tone (volume 50 cubed)", sine(660, 0.0625), 660, 0.95, 1.05},
      {"tone off the 10 Hz grid", sine(1234.5, 0.3), 1234.5, 0.95, 1.05},
      {"a neighbour station's tone", sine(880, 0.5), 660, 0.0, 0.05},
      {"two tones of equal strength", sine(660, 0.3, 1000, 0.3), 660, 0.4, 0.6},
      {"noise", noise, 660, 0.0, 0.05},
      {"digital silence", std::vector<int16_t>(window, 0), 660, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    const double share = testsupport::tone_share(c.samples, c.hz, rate);
    EXPECT_GE(share, c.min_share) << c.what;
    EXPECT_LE(share, c.max_share) << c.what;
  }
}

TEST(Rms, MeasuresRelativeToFullScale) {
  // A sine of amplitude 0.5 has an RMS of 0.5/√2, about 0.354 of full scale.
  EXPECT_NEAR(testsupport::rms(sine(440, 0.5)), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_EQ(testsupport::rms(std::vector<int16_t>(window, 0)), 0.0);
  // An empty window is expected to give 0, not a division by zero.
  EXPECT_EQ(testsupport::rms({}), 0.0);
}

}  // namespace
