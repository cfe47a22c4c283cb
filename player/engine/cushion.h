#pragma once

namespace player {

// How much sound is held ahead, and the tempo that grows it. A live station arrives at its own
// pace, so a buffer cannot grow while the sound plays as fast as it comes: waiting for it to
// fill keeps the listener waiting seconds for the first sound, and playing with none lets every
// short drop be heard. So the sound starts at once and plays a little slower than the station
// (its pitch kept) until the buffer holds its full length, then as fast as it comes; when a drop
// has used part of it, the same again.
//
// 0.97: measured on pure tones of 440, 660 and 1000 Hz (a stretcher's worst case), the engine's
// stretcher keeps them in tune within 0.01 % and their THD+N at -48.8 dB or cleaner (-47.0 dB at
// 0.95); the buffer grows by 0.03 s a second, so it holds 3 s about 110 s after a start without
// a burst, and its full 3.5 s about 125 s after. A station that sends a burst fills it at once and
// never leaves 1.0.
class Cushion {
 public:
  static constexpr double kSlow = 0.97;
  // Below this, after having been full, the buffer is grown again: a little under full, so the
  // ordinary ripple of a full buffer does not switch the tempo back and forth...
  static constexpr int kRegrowBelow = 90;
  // ...and only when it stays there for this many readings: GStreamer's estimate of the buffer
  // swings for the first seconds after a burst (95, 59, 94, 100 % a second apart, measured).
  static constexpr int kLowReadings = 3;

  // The tempo for a buffer `percent` full (of its whole length), read once a second; `filled`
  // whether it has been full yet.
  double tempo_for(int percent, bool filled) {
    if (!filled || percent >= 100) {
      slow_ = !filled;
      low_readings_ = 0;
    } else if (percent < kRegrowBelow) {
      slow_ = slow_ || ++low_readings_ >= kLowReadings;
    } else {
      low_readings_ = 0;
    }
    return slow_ ? kSlow : 1.0;
  }
  void reset() {
    slow_ = false;
    low_readings_ = 0;
  }

 private:
  bool slow_ = false;
  int low_readings_ = 0;
};

}  // namespace player
