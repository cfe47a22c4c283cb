// Writes the desktop's icons from the program's own icon group, one PNG per size at the most
// colours the group has for it:
//   make_desktop_icons OUTPUT_FOLDER ICON_NAME
// gives OUTPUT_FOLDER/16x16/apps/ICON_NAME.png and OUTPUT_FOLDER/32x32/apps/ICON_NAME.png, laid
// out as the hicolor theme wants them.
#include <filesystem>
#include <iostream>
#include <map>

#include "resources/resources.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_desktop_icons OUTPUT_FOLDER ICON_NAME\n";
    return 2;
  }
  try {
    // The group lists fewer colours before more at each size: the last image of a size wins.
    std::map<int, Glib::RefPtr<Gdk::Pixbuf>> by_size;
    for (const auto& image : resources::program_icon_images())
      by_size[image->get_width()] = image;
    for (const auto& [size, image] : by_size) {
      const auto side = std::to_string(size);
      const auto folder = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
      std::filesystem::create_directories(folder);
      image->save((folder / (std::string(argv[2]) + ".png")).string(), "png");
    }
  } catch (const Glib::Error& e) {
    std::cerr << "make_desktop_icons: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "make_desktop_icons: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
