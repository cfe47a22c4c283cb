#pragma once

#include "forms/design.h"

namespace station_panel {

// The main window as designed: banner, the FM and AM sections with their headings, rules and
// logos, and the player strip along the bottom. Nothing on it moves at run time.
const forms::FormDesign& form1_design();

}  // namespace station_panel
