#include "forms/form_surface.h"

#include <gdkmm/general.h>

#include <algorithm>

namespace forms {

FormSurface::FormSurface(const Color& back_color) : back_color_(back_color) {}

bool FormSurface::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gdk::Cairo::set_source_rgba(cr, to_rgba(back_color_));
  cr->paint();
  return Gtk::Layout::on_draw(cr);
}

bool FormSurface::focus_first_stop() {
  for (Gtk::Widget* stop : tab_stops_)
    if (stop->child_focus(Gtk::DIR_TAB_FORWARD)) return true;
  return false;
}

bool FormSurface::on_focus(Gtk::DirectionType direction) {
  const auto count = static_cast<std::ptrdiff_t>(tab_stops_.size());
  const bool forward = direction == Gtk::DIR_TAB_FORWARD || direction == Gtk::DIR_DOWN ||
                       direction == Gtk::DIR_RIGHT;
  const std::ptrdiff_t step = forward ? 1 : -1;
  std::ptrdiff_t next = forward ? 0 : count - 1;
  const auto holder = std::find(tab_stops_.begin(), tab_stops_.end(), get_focus_child());
  if (holder != tab_stops_.end()) {
    // The stop that has the focus moves it among its own parts first (a strip of buttons).
    if ((*holder)->child_focus(direction)) return true;
    next = (holder - tab_stops_.begin()) + step;
  }
  for (; next >= 0 && next < count; next += step)
    if (tab_stops_[static_cast<std::size_t>(next)]->child_focus(direction)) return true;
  return false;  // past the last stop: the window takes it round to the first again
}

}  // namespace forms
