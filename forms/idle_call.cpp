/*
 * Runs the stored call from a one-shot idle source; a pending request absorbs new ones.
 */
#include "forms/idle_call.h"

#include <glibmm/main.h>

namespace forms {

void IdleCall::request() {
  if (pending_.connected()) return;
  pending_ = Glib::signal_idle().connect([this] {
    call_();
    return false;
  });
}

}  // namespace forms
