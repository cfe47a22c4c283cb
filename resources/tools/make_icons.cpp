// Draws the program's icons and writes them as icon files into the folder given:
//   make_icons resources/icons
// The files are committed; a test checks that they match what this program draws.
#include <fstream>
#include <iostream>
#include <string>

#include "resources/icon_file.h"
#include "resources/tools/application_icon.h"
#include "resources/tools/web_player_icon.h"

namespace {

void write_file(const std::string& path, const std::vector<resources::IconImage>& images) {
  const auto bytes = resources::encode_icon(images);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  std::cout << path << ": " << images.size() << " images, " << bytes.size() << " bytes\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icons OUTPUT_FOLDER\n";
    return 2;
  }
  try {
    const std::string folder = argv[1];
    write_file(folder + "/sorvanti.ico", resources::art::application_icon_images());
    write_file(folder + "/web_player.ico", resources::art::web_player_icon_images());
  } catch (const std::exception& e) {
    std::cerr << "make_icons: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
