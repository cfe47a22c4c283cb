#pragma once

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gdkmm/pixbuf.h>

#include "base/glib_handles.h"
#include "forms/shown_picture.h"

namespace app {

// What the start-up window needs that takes time and no display: its pictures decoded and
// scaled to the size they are shown at, and the font configuration read. Both are done on a
// thread of their own while GTK starts on the main one, so the window is built without waiting
// for them. The thread makes no GTK call and no C++ wrapper; its pictures are handed to the
// main thread when asked for.
class StartAhead {
 public:
  // Begins with `pictures` at once.
  explicit StartAhead(std::vector<forms::ShownPicture> pictures);
  ~StartAhead();
  StartAhead(const StartAhead&) = delete;
  StartAhead& operator=(const StartAhead&) = delete;

  // The picture at `resource_path`, the one made ahead if there is one left (waiting for the
  // thread the first time), otherwise decoded now: either way a picture control draws the same
  // pixels from it, and the same error as resources::load_picture() when it cannot be had.
  Glib::RefPtr<Gdk::Pixbuf> picture(const std::string& resource_path);

 private:
  struct Ahead {
    forms::ShownPicture shown;
    base::GObjectPtr<GdkPixbuf> pixbuf;
  };
  // Written by the thread until `pictures_ready_` is counted down, read by the main one after.
  std::vector<Ahead> ahead_;
  std::latch pictures_ready_{1};
  std::thread thread_;
};

}  // namespace app
