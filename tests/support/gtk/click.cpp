/*
 * Synthesises pointer clicks and key presses as GDK events and feeds them to gtk_main_do_event. A
 * click maps the widget-relative point into the toplevel and descends GDK's child windows to the
 * innermost visible one containing it. It then climbs back to the nearest window that selected
 * button presses and sends a press and a release there. A key press looks up a hardware keycode
 * for the key value, so bindings that match on that code fire.
 */
#include "tests/support/gtk/click.h"

#include <gtk/gtk.h>

#include <gtkmm/container.h>
#include "base/glib_handles.h"

#include <memory>
#include <stdexcept>

namespace testsupport {
namespace {

// gdk_event_free also drops the window reference that send and press_key take when they fill in
// the event.
struct EventFree {
  void operator()(GdkEvent* e) const { gdk_event_free(e); }
};
using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

// The innermost visible child window of `window` at (x, y), as the X server would pick it.
// GDK keeps children topmost first. (x, y) is turned into that window's coordinates.
GdkWindow* window_at(GdkWindow* window, double& x, double& y) {
  for (GList* l = gdk_window_peek_children(window); l != nullptr; l = l->next) {
    auto* child = static_cast<GdkWindow*>(l->data);
    if (!gdk_window_is_visible(child)) continue;
    int cx = 0, cy = 0;
    gdk_window_get_position(child, &cx, &cy);
    const int w = gdk_window_get_width(child), h = gdk_window_get_height(child);
    // Half-open bounds: a point on the right or bottom edge lies outside this child.
    if (x < cx || y < cy || x >= cx + w || y >= cy + h) continue;
    x -= cx;
    y -= cy;
    // Example: a child at (10, 20) and a point (15, 25) continue the search inside the child at
    // (5, 5).
    return window_at(child, x, y);
  }
  return window;
}

// As the display does: a window that does not listen for button presses passes them to the
// nearest ancestor that does.
GdkWindow* listening_window(GdkWindow* window, double& x, double& y) {
  while (!(gdk_window_get_events(window) & GDK_BUTTON_PRESS_MASK)) {
    GdkWindow* parent = gdk_window_get_parent(window);
    // Stops at the toplevel even if it does not listen, so the event always has a target.
    if (parent == nullptr || gdk_window_get_toplevel(window) == window) break;
    int cx = 0, cy = 0;
    gdk_window_get_position(window, &cx, &cy);
    // The point is moved back into the parent's coordinates, the reverse of the step in window_at.
    x += cx;
    y += cy;
    window = parent;
  }
  return window;
}

void send(GdkEventType type, GdkWindow* target, double x, double y, unsigned button,
          unsigned state) {
  EventPtr event(gdk_event_new(type));
  auto& b = event->button;
  b.window = GDK_WINDOW(g_object_ref(target));
  b.send_event = TRUE;
  b.time = GDK_CURRENT_TIME;
  b.x = x;
  b.y = y;
  b.button = button;
  b.state = state;
  int rx = 0, ry = 0;
  // Root coordinates are computed from the point truncated to whole pixels, since the call takes
  // ints.
  gdk_window_get_root_coords(target, static_cast<int>(x), static_cast<int>(y), &rx, &ry);
  b.x_root = rx;
  b.y_root = ry;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target));
  gdk_event_set_device(event.get(), gdk_seat_get_pointer(seat));
  gtk_main_do_event(event.get());
}

}  // namespace

void click(Gtk::Widget& widget, double x, double y, unsigned button) {
  Gtk::Widget* top = widget.get_toplevel();
  if (!widget.get_mapped() || top == nullptr || !top->get_realized())
    throw std::logic_error("click: the widget is not on a mapped window");
  int tx = 0, ty = 0;
  if (!widget.translate_coordinates(*top, static_cast<int>(x), static_cast<int>(y), tx, ty))
    throw std::logic_error("click: the widget is not inside its window");
  // translate_coordinates works in whole pixels, so the fraction of x and y is added back; x =
  // 12.5 gives tx + 0.5.
  double wx = tx + (x - static_cast<int>(x)), wy = ty + (y - static_cast<int>(y));
  GdkWindow* target = window_at(top->get_window()->gobj(), wx, wy);
  target = listening_window(target, wx, wy);
  send(GDK_BUTTON_PRESS, target, wx, wy, button, 0);
  // The release reports the button as held, as a real release does: button 1 gives
  // GDK_BUTTON1_MASK, and button 3 gives the mask shifted two places higher.
  const unsigned held = GDK_BUTTON1_MASK << (button - 1);
  send(GDK_BUTTON_RELEASE, target, wx, wy, button, held);
}

void press_key(Gtk::Window& window, unsigned keyval, unsigned modifiers) {
  if (!window.get_realized()) throw std::logic_error("press_key: the window is not realized");
  GdkWindow* target = window.get_window()->gobj();
  GdkDisplay* display = gdk_window_get_display(target);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  // Key bindings (a slider's arrows) are looked up by the key's hardware code.
  GdkKeymapKey* found = nullptr;
  int n_found = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &found, &n_found);
  const std::unique_ptr<GdkKeymapKey, base::GFree> keys(found);
  // With no keymap entry for the key value, keycode 0 is sent, and only handling by key value can
  // match.
  const guint16 code = n_found > 0 ? static_cast<guint16>(keys.get()[0].keycode) : 0;
  // Press, then release, both addressed to the toplevel GdkWindow; GTK passes them on from the
  // window to its focused widget.
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    EventPtr event(gdk_event_new(type));
    auto& k = event->key;
    k.window = GDK_WINDOW(g_object_ref(target));
    k.send_event = TRUE;
    k.time = GDK_CURRENT_TIME;
    k.keyval = keyval;
    k.state = modifiers;
    k.hardware_keycode = code;
    gdk_event_set_device(event.get(), keyboard);
    gtk_main_do_event(event.get());
  }
}

}  // namespace testsupport
