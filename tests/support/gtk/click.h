#pragma once

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

namespace testsupport {

// Clicks at (x, y), in pixels relative to `widget`'s allocation, as the pointer would: the
// press and release go to the innermost window under that point (which may belong to another
// widget drawn on top), are built as real button events of the pointer device and handed to
// gtk_main_do_event, so sensitivity, propagation and event masks all apply. Synchronous.
// Throws std::logic_error if the widget is not on a mapped window.
void click(Gtk::Widget& widget, double x, double y, unsigned button = 1);

// Presses and lets go of a key (a GDK key value, with `modifiers` held, e.g. GDK_MOD1_MASK for
// Alt) on the keyboard of `window`, as the display would deliver it: the window's own key
// handling, then its focused widget. Synchronous. Throws std::logic_error if the window is not
// realized.
void press_key(Gtk::Window& window, unsigned keyval, unsigned modifiers = 0);

}  // namespace testsupport
