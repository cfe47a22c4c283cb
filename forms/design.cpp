/*
 * Returns the name field that every kind of element design carries, whichever alternative the
 * variant holds.
 */
#include "forms/design.h"

namespace forms {

const std::string& name_of(const ElementDesign& element) {
  return std::visit([](const auto& e) -> const std::string& { return e.name; }, element);
}

}  // namespace forms
