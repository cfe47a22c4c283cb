#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "forms/design.h"

namespace testsupport {

// The bytes a window design stores for one of its hosted components.
inline const std::vector<std::uint8_t>& stored_state(const forms::FormDesign& design,
                                                     const std::string& name) {
  for (const auto& element : design.elements)
    if (const auto* hosted = std::get_if<forms::HostedDesign>(&element);
        hosted != nullptr && hosted->name == name)
      return hosted->stored_state;
  throw std::logic_error(design.name + " hosts no " + name);
}

}  // namespace testsupport
