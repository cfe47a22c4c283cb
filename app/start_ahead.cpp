#include "app/start_ahead.h"

#include <fontconfig/fontconfig.h>

#include "resources/resources.h"

namespace app {

StartAhead::StartAhead(std::vector<std::string> pictures) {
  // The bundle is registered here, on the main thread, before the other one looks into it.
  resources::ensure_registered();
  decoded_.reserve(pictures.size());
  for (auto& path : pictures)
    decoded_.emplace_back(std::move(path), nullptr);
  thread_ = std::thread([this] {
    for (auto& [path, pixbuf] : decoded_)
      pixbuf = resources::decode_picture(path);
    pictures_decoded_.count_down();
    // The font configuration is the same for every thread: read here, it is ready when the
    // window's first text is laid out instead of being read then.
    FcInit();
  });
}

StartAhead::~StartAhead() {
  thread_.join();
}

Glib::RefPtr<Gdk::Pixbuf> StartAhead::picture(const std::string& resource_path) {
  pictures_decoded_.wait();
  for (auto& [path, pixbuf] : decoded_)
    if (path == resource_path && pixbuf) return Glib::wrap(pixbuf.release());
  return resources::load_picture(resource_path);
}

}  // namespace app
