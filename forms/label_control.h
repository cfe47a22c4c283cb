#pragma once

#include <gtkmm/drawingarea.h>

#include "forms/control.h"
#include "forms/design.h"

namespace forms {

// Text on one line in its own rectangle: opaque or transparent background, clipped at the
// rectangle's edges, never resized to its text.
class LabelControl : public Control, public Gtk::DrawingArea {
 public:
  explicit LabelControl(const LabelDesign& design);
  const std::string& caption() const { return design_.caption; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  LabelDesign design_;
};

}  // namespace forms
