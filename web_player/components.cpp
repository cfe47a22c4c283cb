/*
 * Registers the browser, built by the factory the caller hands in, and the image list with the
 * runtime under their ProgIDs.
 */
#include "web_player/components.h"

#include "web_player/browser_members.h"
#include "web_player/image_list_component.h"

namespace web_player {

void register_components(forms::Runtime& runtime, forms::HostedFactory make_browser) {
  runtime.register_component(kBrowserProgId, std::move(make_browser));
  runtime.register_component(kImageListProgId, make_image_list_component);
}

}  // namespace web_player
