#include "app/start_ahead.h"

#include <fontconfig/fontconfig.h>

#include "resources/resources.h"

namespace app {

StartAhead::StartAhead(std::vector<forms::ShownPicture> pictures) {
  // The bundle is registered here, on the main thread, before the other one looks into it.
  resources::ensure_registered();
  ahead_.reserve(pictures.size());
  for (auto& shown : pictures)
    ahead_.push_back({std::move(shown), nullptr});
  thread_ = std::thread([this] {
    for (auto& [shown, pixbuf] : ahead_) {
      pixbuf = resources::decode_picture(shown.picture);
      if (pixbuf && shown.width > 0) pixbuf = forms::scale_to_shown(pixbuf.get(), shown);
    }
    pictures_ready_.count_down();
    // The font configuration is the same for every thread: read here, it is ready when the
    // window's first text is laid out instead of being read then.
    FcInit();
  });
}

StartAhead::~StartAhead() {
  thread_.join();
}

// The window asks for its pictures in design order, so the first one left of a path is the
// one made for the control asking.
Glib::RefPtr<Gdk::Pixbuf> StartAhead::picture(const std::string& resource_path) {
  pictures_ready_.wait();
  for (auto& [shown, pixbuf] : ahead_)
    if (shown.picture == resource_path && pixbuf) return Glib::wrap(pixbuf.release());
  return resources::load_picture(resource_path);
}

}  // namespace app
