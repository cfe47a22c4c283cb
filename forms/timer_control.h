#pragma once

#include <functional>

#include <sigc++/connection.h>

#include "forms/control.h"
#include "forms/design.h"

namespace forms {

// Raises its tick every interval while enabled, on the main loop. Enabling starts it counting
// from that moment; disabling stops it before another tick. An interval of 0 never ticks.
class TimerControl : public Control {
 public:
  TimerControl(const TimerDesign& design, std::function<void()> on_tick);
  ~TimerControl() override;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  int interval() const { return interval_ms_; }
  void set_interval(int interval_ms);

 private:
  void restart();

  int interval_ms_;
  bool enabled_;
  std::function<void()> on_tick_;
  sigc::connection ticking_;
};

}  // namespace forms
