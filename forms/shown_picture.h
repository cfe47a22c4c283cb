#pragma once

#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "base/glib_handles.h"
#include "forms/design.h"

namespace forms {

// A picture as its window shows it: the resource path, and the size in pixels it is stretched
// to (0 x 0 for its natural size).
struct ShownPicture {
  std::string picture;
  int width = 0;
  int height = 0;
};
ShownPicture shown_picture(const PictureDesign& design);

// The pictures the window shows, in the order it loads them.
std::vector<ShownPicture> pictures_of(const FormDesign& design);

// `picture` stretched to its shown size, as a picture control draws it. gdk-pixbuf alone, so
// it may run on any thread.
base::GObjectPtr<GdkPixbuf> scale_to_shown(GdkPixbuf* picture, const ShownPicture& shown);

}  // namespace forms
