#pragma once

#include <glibmm/extraclassinit.h>
#include <glibmm/ustring.h>
#include <gtkmm/box.h>

// The strip's display as assistive tools see it: a status bar (a screen reader's "read the
// status bar" reads its lines), holding one notification that tells each change of state once.
// GTK 3 has no call that makes a screen reader speak; a notification that shows itself inside
// a status bar is what Orca speaks of a window that does not have the focus under it, and it
// keeps the words in its list of notifications for the listener to read back. The focus stays
// where it is.
namespace player {

class StatusDisplay : public Glib::ExtraClassInit, public Gtk::Box {
 public:
  StatusDisplay();

  // The notification says `text`: its name becomes the text and it shows itself.
  void announce(const Glib::ustring& text);
};

}  // namespace player
