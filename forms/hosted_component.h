#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include <gtkmm/widget.h>
#include <sigc++/signal.h>

#include "forms/dispatch.h"

namespace forms {

// A component hosted on a window: a widget the container places in its rectangle, reached by
// handlers only through Dispatch. It raises its events by DISPID.
class HostedComponent : public Dispatch {
 public:
  virtual Gtk::Widget& widget() = 0;
  // A component with nothing to show at run time (an image list) is not placed on its window.
  virtual bool invisible_at_run_time() const { return false; }
  sigc::signal<void(DispId)>& signal_event() { return event_; }

 protected:
  void raise_event(DispId id) { event_.emit(id); }

 private:
  sigc::signal<void(DispId)> event_;
};

// Creates a component from the bytes its window design stores for it. A malformed record
// raises a RuntimeError.
using HostedFactory =
    std::function<std::unique_ptr<HostedComponent>(std::span<const std::uint8_t> stored_state)>;

}  // namespace forms
