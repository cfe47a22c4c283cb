#pragma once

#include <glibmm/extraclassinit.h>
#include <glibmm/ustring.h>
#include <gtkmm/box.h>

// The strip's display as assistive tools see it: a status bar (a screen reader's "read the
// status bar" reads its lines), holding one notification that tells each change of state once.
// GTK 3 has no call that makes a screen reader speak; a notification that shows itself inside
// a status bar is what Orca speaks of an object that does not have the focus, and it keeps the
// words in its list of notifications for the listener to hear again. The focus stays where it
// is.
namespace player {

class StatusDisplay : public Glib::ExtraClassInit, public Gtk::Box {
 public:
  StatusDisplay();

  // A new notification saying `text` takes the place of the last one and shows itself.
  void announce(const Glib::ustring& text);
};

}  // namespace player
