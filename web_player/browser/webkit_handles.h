#pragma once

#include "base/glib_handles.h"

// The browser holds its GLib and WebKit handles in the shared owners.
namespace web_player {

using base::GObjectPtr;
using base::share_gobject;
using base::SignalGuard;
using base::take_string;

}  // namespace web_player
