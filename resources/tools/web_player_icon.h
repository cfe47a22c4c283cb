// The web player window's icon: a blue and green globe with a hand pointing at it from the
// left.
#pragma once

#include <vector>

#include "resources/icon_file.h"

namespace resources::art {

// One 32 x 32 image at 256 colours.
std::vector<IconImage> web_player_icon_images();

}  // namespace resources::art
