#include "player/engine/stretcher/time_stretch.h"

namespace player::stretcher {
namespace {

// soundtouch's settings, measured on pure tones of 440, 660 and 1000 Hz (the worst case: every
// join that misses by a fraction of a period shows as distortion) at tempo 0.97, THD+N:
// - its own defaults (pieces of about 74 ms, each joined where it best matches within 18 ms,
//   crossfaded over 8 ms): -48.0, -42.8, -42.8 dB;
// - pieces of 40 ms, joins sought within 25 ms, crossfaded over 16 ms: -49.6, -48.8, -48.9 dB,
//   the pitch within 0.01 %.
// The longer crossfade is what cleans the tone most; shorter pieces help a little more. A join
// sought within less than 20-25 ms misses on chords (three tones from 175 Hz up, the energy
// outside their lines: -10 dB where 25 ms keeps -32 dB); on every chord measured these settings
// did as well as the defaults or better.
//
// The seek costs the most CPU (its window times the crossfade, once a piece): about four times
// the defaults' while the tempo is slowed, under 1 % of a core for 44.1 kHz stereo. At tempo
// 1.0 the best join is always where the piece ends, so a short seek over long pieces does as
// well and costs what the defaults do. The crossfade stays the same at every tempo: soundtouch
// clears what it is joining when the crossfade grows, heard as a click, while changing the
// piece and seek lengths is what it does itself at every change of tempo (measured across a
// change both ways: no join worse than the slowed tempo's own).
constexpr int kOverlapMs = 16;
constexpr int kSlowSequenceMs = 40;
constexpr int kSlowSeekWindowMs = 25;
constexpr int kSteadySequenceMs = 80;
constexpr int kSteadySeekWindowMs = 10;

}  // namespace

TimeStretch::TimeStretch() {
  // The quick seek skips most candidate joins: -33 dB on the 660 Hz tone at 0.97 (the rest as
  // soundtouch's defaults), measured.
  touch_.setSetting(SETTING_USE_QUICKSEEK, 0);
  touch_.setSetting(SETTING_OVERLAP_MS, kOverlapMs);
  choose_pieces();
}

void TimeStretch::choose_pieces() {
  const bool steady = tempo_ == 1.0;
  touch_.setSetting(SETTING_SEQUENCE_MS, steady ? kSteadySequenceMs : kSlowSequenceMs);
  touch_.setSetting(SETTING_SEEKWINDOW_MS, steady ? kSteadySeekWindowMs : kSlowSeekWindowMs);
}

void TimeStretch::configure(int rate, int channels) {
  rate_ = rate;
  channels_ = channels;
  touch_.setSampleRate(static_cast<unsigned>(rate));
  touch_.setChannels(static_cast<unsigned>(channels));
  touch_.clear();
}

void TimeStretch::set_tempo(double tempo) {
  if (tempo == tempo_) return;
  tempo_ = tempo;
  choose_pieces();
  touch_.setTempo(tempo);
}

void TimeStretch::put(const float* samples, std::size_t frames) {
  touch_.putSamples(samples, static_cast<unsigned>(frames));
}

std::size_t TimeStretch::ready() const {
  return touch_.numSamples();
}

std::size_t TimeStretch::take(float* into, std::size_t max_frames) {
  return touch_.receiveSamples(into, static_cast<unsigned>(max_frames));
}

void TimeStretch::finish() {
  touch_.flush();
}

void TimeStretch::clear() {
  touch_.clear();
}

std::size_t TimeStretch::latency_frames() const {
  return static_cast<std::size_t>(touch_.getSetting(SETTING_INITIAL_LATENCY));
}

}  // namespace player::stretcher
