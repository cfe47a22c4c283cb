// The pictures and icons built into the program (a GResource bundle under /sorvanti).
//
// Paths are either full ("/sorvanti/pictures/Image1.jpg") or relative to the bundle
// ("pictures/Image1.jpg", "icons/sorvanti.ico"). Every call registers the bundle first.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gdkmm/pixbuf.h>

#include "base/glib_handles.h"

namespace resources {

// A resource is missing or its bytes cannot be decoded.
class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Registers the bundle with GIO once; later calls do nothing. Needs no display.
void ensure_registered();

// Decodes a JPEG or GIF picture. An animated GIF gives its first frame as a still image.
Glib::RefPtr<Gdk::Pixbuf> load_picture(const std::string& resource_path);

// Decodes a picture as load_picture() does, on any thread once ensure_registered() has run
// on the main one: no C++ wrapper is made. Null if it cannot be had (load_picture() says why).
base::GObjectPtr<GdkPixbuf> decode_picture(const std::string& resource_path);

// Decodes an icon file with our own reader: every image in file order, the AND mask turned
// into alpha (masked pixels fully transparent, the others opaque).
std::vector<Glib::RefPtr<Gdk::Pixbuf>> load_icon_images(const std::string& resource_path);

// The program's own icon as its icon group carries it (identity/icon_group.bin and the icon
// resources it names): every image in group order, decoded as load_icon_images() does.
std::vector<Glib::RefPtr<Gdk::Pixbuf>> program_icon_images();

// The raw bytes of a resource.
std::vector<std::uint8_t> bytes(const std::string& resource_path);

}  // namespace resources
