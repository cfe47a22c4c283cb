#include "forms/timer_control.h"

#include <glibmm/main.h>

#include "forms/runtime_error.h"

namespace forms {

TimerControl::TimerControl(const TimerDesign& design, std::function<void()> on_tick)
    : Control(design.name),
      interval_ms_(design.interval_ms),
      enabled_(design.enabled),
      on_tick_(std::move(on_tick)) {
  restart();
}

TimerControl::~TimerControl() {
  ticking_.disconnect();
}

void TimerControl::set_enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  restart();
}

void TimerControl::set_interval(int interval_ms) {
  if (interval_ms < 0 || interval_ms > 65535) throw RuntimeError::invalid_property_value();
  interval_ms_ = interval_ms;
  restart();
}

void TimerControl::restart() {
  ticking_.disconnect();
  if (!enabled_ || interval_ms_ == 0) return;
  ticking_ = Glib::signal_timeout().connect(
      [this] {
        // The tick's handler may disable (or destroy) this timer; the source's fate is then
        // already decided by that call.
        if (on_tick_) on_tick_();
        return true;
      },
      static_cast<unsigned>(interval_ms_));
}

}  // namespace forms
