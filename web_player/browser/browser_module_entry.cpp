#include <gmodule.h>

#include "sorvanti_build_id.h"
#include "web_player/browser/browser_interface.h"

// What the program looks up in the browser module: the one way in, a plain function pointer
// under a C name, and the build it belongs to.
extern "C" {
G_MODULE_EXPORT extern const web_player::BrowserMaker sorvanti_browser_maker;
const web_player::BrowserMaker sorvanti_browser_maker = &web_player::make_browser_component;
G_MODULE_EXPORT extern const char* const sorvanti_browser_build_id;
const char* const sorvanti_browser_build_id = kSorvantiBuildId;
}
