#pragma once

#include <gtkmm/drawingarea.h>

#include "forms/control.h"
#include "forms/design.h"

namespace forms {

// A straight line between two points of the client area, drawn in a widget that just covers
// it (the pen's thickness centred on the line).
class LineControl : public Control, public Gtk::DrawingArea {
 public:
  explicit LineControl(const LineDesign& design);

  // Where the covering widget goes, in pixels of the client area.
  int left() const { return left_; }
  int top() const { return top_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  LineDesign design_;
  int left_ = 0, top_ = 0;
};

}  // namespace forms
