// A stand-in for the browser module, built three ways: as of this build, of another build, and
// with no build named. Its maker makes nothing.
#include <gmodule.h>

#include "web_player/browser/browser_interface.h"
#ifdef SORVANTI_THIS_BUILD
#include "sorvanti_build_id.h"
#endif

namespace {

std::unique_ptr<forms::HostedComponent> make_nothing(std::span<const std::uint8_t>) {
  return nullptr;
}

}  // namespace

extern "C" {
G_MODULE_EXPORT extern const web_player::BrowserMaker sorvanti_browser_maker;
const web_player::BrowserMaker sorvanti_browser_maker = &make_nothing;
#if defined(SORVANTI_THIS_BUILD)
G_MODULE_EXPORT extern const char* const sorvanti_browser_build_id;
const char* const sorvanti_browser_build_id = kSorvantiBuildId;
#elif defined(SORVANTI_OTHER_BUILD)
G_MODULE_EXPORT extern const char* const sorvanti_browser_build_id;
const char* const sorvanti_browser_build_id = "0123456789abcdef0123456789abcdef";
#endif
}
