#include "web_player/components.h"

#include "web_player/browser_component.h"
#include "web_player/image_list_component.h"

namespace web_player {

void register_components(forms::Runtime& runtime) {
  runtime.register_component(kBrowserProgId, make_browser_component);
  runtime.register_component(kImageListProgId, make_image_list_component);
}

}  // namespace web_player
