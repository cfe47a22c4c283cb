#pragma once

#include "forms/runtime.h"

namespace web_player {

// Makes the web player windows' components (the browser and the image list) known to the
// runtime by their ProgIDs.
void register_components(forms::Runtime& runtime);

}  // namespace web_player
