#pragma once

#include <cstddef>

#include <soundtouch/SoundTouch.h>

namespace player::stretcher {

// Plays interleaved float sound slower or faster than it came, its pitch kept: soundtouch's
// time-domain stretch (overlapping pieces of the sound, each joined where it best matches the
// last), with the settings measured to keep a steady tone clean at the engine's slow tempo.
// Not thread-safe: one streaming thread owns it.
class TimeStretch {
 public:
  TimeStretch();

  // Starts afresh for sound of this rate and channel count; what it held is dropped.
  void configure(int rate, int channels);
  int rate() const { return rate_; }
  int channels() const { return channels_; }

  // Takes effect on the sound put from now on.
  void set_tempo(double tempo);

  void put(const float* samples, std::size_t frames);
  // Frames ready to be taken.
  std::size_t ready() const;
  // Takes up to `max_frames` ready frames into `into`; returns how many.
  std::size_t take(float* into, std::size_t max_frames);
  // Makes everything put so far ready, as long as the tempo makes it.
  void finish();
  // Drops what it holds.
  void clear();

  // The most frames it holds back before the first comes out, with the present settings.
  std::size_t latency_frames() const;

 private:
  // The piece and seek lengths for the present tempo.
  void choose_pieces();

  soundtouch::SoundTouch touch_;
  int rate_ = 0;
  int channels_ = 0;
  double tempo_ = 1.0;
};

}  // namespace player::stretcher
