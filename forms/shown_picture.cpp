/*
 * Works out the size each picture of a form design is shown at, converting the design's twips to
 * pixels, and scales a loaded image to that size.
 */
#include "forms/shown_picture.h"

#include "forms/twips.h"

namespace forms {

ShownPicture shown_picture(const PictureDesign& design) {
  const int width = to_pixels(design.rect.width), height = to_pixels(design.rect.height);
  // A width of 7 twips rounds to 0 pixels (7/15 is about 0.47), so such a picture keeps its
  // natural size instead of being stretched to nothing.
  if (!design.stretch || width <= 0 || height <= 0) return {design.picture};
  return {design.picture, width, height};
}

std::vector<ShownPicture> pictures_of(const FormDesign& design) {
  std::vector<ShownPicture> pictures;
  for (const ElementDesign& element : design.elements)
    if (const auto* picture = std::get_if<PictureDesign>(&element);
        picture && !picture->picture.empty())
      pictures.push_back(shown_picture(*picture));
  return pictures;
}

base::GObjectPtr<GdkPixbuf> scale_to_shown(GdkPixbuf* picture, const ShownPicture& shown) {
  return base::GObjectPtr<GdkPixbuf>(
      gdk_pixbuf_scale_simple(picture, shown.width, shown.height, GDK_INTERP_BILINEAR));
}

}  // namespace forms
