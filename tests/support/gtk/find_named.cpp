/*
 * Finds a widget by its set name with a depth-first search that checks the root and then each
 * container's children in order, returning the first match.
 */
#include "tests/support/gtk/find_named.h"

#include <gtkmm/container.h>

namespace testsupport {

Gtk::Widget* find_named(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root))
    for (Gtk::Widget* child : container->get_children())
      if (Gtk::Widget* found = find_named(*child, name)) return found;
  return nullptr;
}

}  // namespace testsupport
