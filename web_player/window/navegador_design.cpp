/*
 * Builds both web player window designs from one template that varies only the name, the client
 * width and the browser's stored start location. Each design is built on its first request and
 * then kept.
 */
#include "web_player/window/navegador_design.h"

#include "web_player/browser/browser_interface.h"
#include "web_player/stored_state/browser_state.h"
#include "web_player/stored_state/image_list_state.h"
#include "web_player/window/image_list_component.h"

namespace web_player {
namespace {

// The names brwWebBrowser and timTimer must match the names WebPlayerWindow looks up for its
// handlers and its browser.
forms::FormDesign web_player_design(const char* name, int client_width,
                                    const char* browser_start_location) {
  // Sizes run 15 units to a pixel: 11415 x 5760 gives 761 x 384 px, and the browser's height of
  // 10935 gives 729 px. The timer starts disabled with interval 5, and Load enables it.
  return {
      .name = name,
      .caption = "",
      .client_width = client_width,
      .client_height = 5760,
      .back_color = forms::SystemColor{15},
      .start_up_position = forms::StartUpPosition::CenterScreen,
      .border = forms::BorderStyle::Sizable,
      .icon = "/sorvanti/icons/web_player.ico",
      .elements =
          {
              // Taller than the window: the bottom of the page is clipped from the start.
              forms::HostedDesign{
                  "brwWebBrowser",
                  {45, 0, 5400, 10935},
                  kBrowserProgId,
                  encode_browser_state(BrowserState{.start_location = browser_start_location})},
              forms::TimerDesign{"timTimer", 5, false},
              forms::HostedDesign{"imlIcons",
                                  {0, 0, 0, 0},
                                  kImageListProgId,
                                  encode_image_list_state(web_player_icons())},
          },
  };
}

}  // namespace

const forms::FormDesign& navegador_design() {
  // The function-local static is built on the first call, and the returned reference stays valid
  // for the rest of the program.
  static const forms::FormDesign design = web_player_design("Navegador", 11415, "");
  return design;
}

const forms::FormDesign& navegador1_design() {
  // Unlike Navegador's, this browser's stored link has a target.
  static const forms::FormDesign design = web_player_design("Navegador1", 9555, "http:///");
  return design;
}

std::string navegador_start_address() {
  // The path supplies the slash after the host.
  return std::string("http://") + SORVANTI_STREAMING_PLAYER_SERVER +
         "/_players/prisa_radio/std_player_ar.php?callsign=LOS40_ARGENTINA";
}

std::string navegador1_start_address() {
  return std::string("http://") + SORVANTI_WEB_RADIO_SERVER + "/radio.php?id=13";
}

}  // namespace web_player
