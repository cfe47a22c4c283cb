#pragma once

#include "forms/hosted_component.h"
#include "forms/runtime.h"

namespace web_player {

// Makes the web player windows' components (the browser and the image list) known to the
// runtime by their ProgIDs. The browser comes from `make_browser`: the program opens it from
// its module, the tests link it in (make_browser_component).
void register_components(forms::Runtime& runtime, forms::HostedFactory make_browser);

}  // namespace web_player
