/*
 * Registers the web player windows' hosted components with the runtime under the ProgIDs their
 * designs name.
 */
#include "web_player/window/components.h"

#include "web_player/browser/browser_interface.h"
#include "web_player/window/image_list_component.h"

namespace web_player {

void register_components(forms::Runtime& runtime, forms::HostedFactory make_browser) {
  // The caller's factory is moved in and kept by the runtime.
  runtime.register_component(kBrowserProgId, std::move(make_browser));
  runtime.register_component(kImageListProgId, make_image_list_component);
}

}  // namespace web_player
