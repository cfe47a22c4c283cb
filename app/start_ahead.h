#pragma once

#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gdkmm/pixbuf.h>

#include "base/glib_handles.h"

namespace app {

// What the start-up window needs that takes time and no display: its pictures decoded and the
// font configuration read. Both are done on a thread of their own while GTK starts on the main
// one, so the window is built without waiting for them. The thread makes no GTK call and no
// C++ wrapper; what it decoded is handed to the main thread when asked for.
class StartAhead {
 public:
  // Begins decoding `pictures` (resource paths) at once.
  explicit StartAhead(std::vector<std::string> pictures);
  ~StartAhead();
  StartAhead(const StartAhead&) = delete;
  StartAhead& operator=(const StartAhead&) = delete;

  // The picture at `resource_path`, the one decoded ahead if there is one (waiting for the
  // thread the first time), otherwise decoded now: either way the same pixels, and the same
  // error as resources::load_picture() when it cannot be had.
  Glib::RefPtr<Gdk::Pixbuf> picture(const std::string& resource_path);

 private:
  // Written by the thread until `pictures_decoded_` is counted down, read by the main one after.
  std::vector<std::pair<std::string, base::GObjectPtr<GdkPixbuf>>> decoded_;
  std::latch pictures_decoded_{1};
  std::thread thread_;
};

}  // namespace app
