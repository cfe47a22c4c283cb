/*
 * Puts a hosted component's widget on the window's layout at its design rectangle, converted from
 * twips to pixels, and takes it off when the container is destroyed. The pixel height is fixed at
 * construction; only the width changes later.
 */
#include "forms/hosted_container.h"

#include "forms/runtime_error.h"
#include "forms/twips.h"

namespace forms {

HostedContainer::HostedContainer(const HostedDesign& design,
                                 std::unique_ptr<HostedComponent> component, Gtk::Layout& surface)
    : Control(design.name),
      component_(std::move(component)),
      surface_(surface),
      width_(static_cast<float>(design.rect.width)),
      height_pixels_(to_pixels(design.rect.height)) {
  // An empty place or an invisible component puts nothing on the surface; the destructor and
  // set_width test the same condition.
  if (!component_ || component_->invisible_at_run_time()) return;
  Gtk::Widget& widget = component_->widget();
  widget.set_size_request(to_pixels(design.rect.width), height_pixels_);
  surface_.put(widget, to_pixels(design.rect.left), to_pixels(design.rect.top));
  widget.show();
}

HostedContainer::~HostedContainer() {
  if (component_ && !component_->invisible_at_run_time()) surface_.remove(component_->widget());
}

Dispatch& HostedContainer::object() {
  if (!component_) throw RuntimeError::object_required();
  return *component_;
}

void HostedContainer::set_width(float twips) {
  if (twips < 0) throw RuntimeError::invalid_property_value();
  width_ = twips;
  if (component_ && !component_->invisible_at_run_time())
    component_->widget().set_size_request(to_pixels(twips), height_pixels_);
}

}  // namespace forms
