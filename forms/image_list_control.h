#pragma once

#include <cstdint>
#include <vector>

#include "forms/control.h"
#include "forms/design.h"

namespace forms {

// Images kept for the window; this runtime carries only their stored state.
class ImageListControl : public Control {
 public:
  explicit ImageListControl(const ImageListDesign& design)
      : Control(design.name), stored_state_(design.stored_state) {}
  const std::vector<std::uint8_t>& stored_state() const { return stored_state_; }

 private:
  std::vector<std::uint8_t> stored_state_;
};

}  // namespace forms
