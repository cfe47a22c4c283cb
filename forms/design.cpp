#include "forms/design.h"

namespace forms {

const std::string& name_of(const ElementDesign& element) {
  return std::visit([](const auto& e) -> const std::string& { return e.name; }, element);
}

std::vector<std::string> pictures_of(const FormDesign& design) {
  std::vector<std::string> pictures;
  for (const ElementDesign& element : design.elements)
    if (const auto* picture = std::get_if<PictureDesign>(&element);
        picture && !picture->picture.empty())
      pictures.push_back(picture->picture);
  return pictures;
}

}  // namespace forms
