/*
 * Measures a steady tone's frequency and distortion, and the level near a given frequency, from
 * one windowed spectrum. power_spectrum takes the largest power-of-two prefix of the samples,
 * removes its mean, applies a four-term window and runs the in-place FFT. tone_figures and
 * level_near then find peaks in that power array and sum the bins around them with lobe_power.
 */
#include "tests/player/tone_figures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <utility>

namespace testsupport {
namespace {

// In place, radix 2: the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Bit-reversal reordering: j holds i's bit-reversed index, advanced by carrying from the top bit
  // down, and swapping only when i < j moves each pair once.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1)
      j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Butterfly passes with len doubling; w runs through e^(-2πik/len), one turn per k.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const auto turn = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= turn) {
        const auto even = a[i + k];
        const auto odd = a[i + k + len / 2] * w;
        a[i + k] = even + odd;
        a[i + k + len / 2] = even - odd;
      }
    }
  }
}

// The windowed power spectrum of the largest power of two of the samples, from 0 Hz to half
// the rate.
std::vector<double> power_spectrum(const std::vector<float>& samples) {
  std::size_t n = 1;
  while (n * 2 <= samples.size())
    n *= 2;
  // Taking out the mean keeps a DC offset from leaking into the low bins.
  const double mean = std::accumulate(samples.begin(), samples.begin() + n, 0.0) / n;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * i / (n - 1);
    const double window =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    a[i] = (samples[i] - mean) * window;
  }
  fft(a);
  std::vector<double> power(n / 2 + 1);
  for (std::size_t k = 0; k < power.size(); ++k)
    power[k] = std::norm(a[k]);
  return power;
}

constexpr std::size_t kLobe = 8;  // bins each side: the window's main lobe is 4 wide

double lobe_power(const std::vector<double>& power, std::size_t k) {
  // Clamped at both ends, so a lobe near 0 Hz or half the rate sums fewer bins.
  const std::size_t from = k > kLobe ? k - kLobe : 0;
  const std::size_t to = std::min(power.size(), k + kLobe + 1);
  return std::accumulate(power.begin() + from, power.begin() + to, 0.0);
}

}  // namespace

ToneFigures tone_figures(const std::vector<float>& samples, int rate) {
  const auto power = power_spectrum(samples);
  // The n/2+1 bins span 0 to rate/2: a 3 s slice at 44100 Hz gives n = 131072 and about 0.336 Hz a
  // bin.
  const double bin_hz = rate / 2.0 / (power.size() - 1);
  const auto first = static_cast<std::size_t>(20 / bin_hz);
  const auto last = std::min(power.size(), static_cast<std::size_t>(20000 / bin_hz));
  const auto k = static_cast<std::size_t>(
      std::max_element(power.begin() + first, power.begin() + last) - power.begin());
  // Log powers of the peak and its neighbours; the parabola's vertex lies 0.5(a-c)/(a-2b+c) bins
  // from k, and 1e-30 keeps log off zero.
  const double a = std::log(power[k - 1] + 1e-30);
  const double b = std::log(power[k] + 1e-30);
  const double c = std::log(power[k + 1] + 1e-30);
  const double tone = lobe_power(power, k);
  const double all = std::accumulate(power.begin() + first, power.begin() + last, 0.0);
  // Everything in 20 Hz–20 kHz outside the tone's lobe, against the lobe, in dB.
  return {(k + 0.5 * (a - c) / (a - 2 * b + c)) * bin_hz,
          10 * std::log10(std::max(all - tone, 1e-30) / tone)};
}

double level_near(const std::vector<float>& samples, int rate, double hz) {
  const auto power = power_spectrum(samples);
  const double bin_hz = rate / 2.0 / (power.size() - 1);
  const auto peak = std::max_element(power.begin(), power.end()) - power.begin();
  const double strongest = lobe_power(power, static_cast<std::size_t>(peak));
  // The lobe at the bin nearest hz, against the lobe at the strongest bin anywhere, 0 Hz included.
  const double near = lobe_power(power, static_cast<std::size_t>(std::lround(hz / bin_hz)));
  return 10 * std::log10(std::max(near, 1e-30) / strongest);
}

}  // namespace testsupport
