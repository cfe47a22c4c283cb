#pragma once

#include <vector>

#include <gtkmm/layout.h>

#include "forms/color.h"

namespace forms {

// The client area of a window built from a design: elements sit at fixed pixel positions on
// a plain background. It asks for no size of its own, so the window can be made smaller than
// its content (which is then cut off at the right and bottom) or larger (more background).
// The keyboard focus moves between its tab stops in their tab order, not in the order GTK
// would guess from where they sit.
class FormSurface : public Gtk::Layout {
 public:
  explicit FormSurface(const Color& back_color);

  // Children that take the focus, first stop first.
  void set_tab_stops(std::vector<Gtk::Widget*> stops) { tab_stops_ = std::move(stops); }
  // Puts the focus on the first stop that takes it; false if none does.
  bool focus_first_stop();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  Color back_color_;
  std::vector<Gtk::Widget*> tab_stops_;
};

}  // namespace forms
