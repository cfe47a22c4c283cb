#pragma once

#include <stdexcept>
#include <string>

#include <gtkmm/widget.h>

namespace testsupport {

// The widget called `name` (Gtk::Widget::set_name) in `root`'s tree, `root` included; null if
// there is none.
Gtk::Widget* find_named(Gtk::Widget& root, const std::string& name);

// The part called `name`, as the type it is known to be; throws if it is not there.
template <class W = Gtk::Widget>
W& part(Gtk::Widget& root, const std::string& name) {
  auto* widget = dynamic_cast<W*>(find_named(root, name));
  if (widget == nullptr) throw std::logic_error("no widget named " + name);
  return *widget;
}

}  // namespace testsupport
