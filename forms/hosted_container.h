#pragma once

#include <memory>

#include <gtkmm/layout.h>

#include "forms/control.h"
#include "forms/design.h"
#include "forms/hosted_component.h"

namespace forms {

// The place of a hosted component on its window: it owns the component created from the
// design's stored state and puts the component's widget in its rectangle. With no component
// (no factory for its ProgID) the place stays empty.
class HostedContainer : public Control {
 public:
  HostedContainer(const HostedDesign& design, std::unique_ptr<HostedComponent> component,
                  Gtk::Layout& surface);
  ~HostedContainer() override;

  // The component for late-bound calls; raises RuntimeError::object_required() when empty.
  Dispatch& object();
  HostedComponent* component() { return component_.get(); }

  // Container properties, in twips.
  float width() const { return width_; }
  void set_width(float twips);

 private:
  std::unique_ptr<HostedComponent> component_;
  Gtk::Layout& surface_;
  float width_;
  int height_pixels_;
};

}  // namespace forms
