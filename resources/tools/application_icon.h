// The application icon: a grey document page with a folded corner bearing a loudspeaker,
// and beside it, at 32 x 32, a musical note.
#pragma once

#include <vector>

#include "resources/icon_file.h"

namespace resources::art {

// Four images in the order the program and its window list them: 16 x 16 at 16 colours,
// 16 x 16 at 256, 32 x 32 at 16, 32 x 32 at 256.
std::vector<IconImage> application_icon_images();

}  // namespace resources::art
