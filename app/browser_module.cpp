#include "app/browser_module.h"

#include <cstring>
#include <memory>
#include <string>

#include <gmodule.h>

#include "base/glib_handles.h"
#include "forms/runtime_error.h"
#include "sorvanti_build_id.h"
#include "web_player/browser/browser_interface.h"

namespace app {
namespace {

struct ModuleClose {
  void operator()(GModule* module) const { g_module_close(module); }
};
using ModulePtr = std::unique_ptr<GModule, ModuleClose>;

forms::RuntimeError not_registered(const std::string& path) {
  const std::string file = path.substr(path.rfind('/') + 1);
  return forms::RuntimeError(
      339,
      "El componente '" + file +
          "' o una de sus dependencias no está correctamente registrado: falta un archivo o no "
          "es válido",
      "Component '" + file +
          "' or one of its dependencies not correctly registered: a file is missing or invalid");
}

// The symbol `name` of the module, as the pointer it holds; null if it has none.
template <typename T>
const T* symbol(GModule* module, const char* name) {
  gpointer address = nullptr;
  if (!g_module_symbol(module, name, &address)) return nullptr;
  return static_cast<const T*>(address);
}

}  // namespace

// The module's place is fixed relative to the program, the same in the build folder and once
// installed (bin/sorvanti beside lib/.../sorvanti/), so the program can be moved as a whole.
// Without the program's own place there is no telling where the module is.
std::string browser_module_path(const char* program_link) {
  base::GCharPtr program(g_file_read_link(program_link, nullptr));
  if (!program) throw not_registered(SORVANTI_BROWSER_MODULE);
  base::GCharPtr folder(g_path_get_dirname(program.get()));
  return std::string(folder.get()) + "/" + SORVANTI_BROWSER_MODULE;
}

web_player::BrowserMaker open_browser_module(const std::string& path) {
  // Local binding: what the module brings (WebKit and its libraries) stays its own. Every
  // symbol is bound now, so a module that does not fit the program fails here, not later.
  ModulePtr module(g_module_open(path.c_str(), G_MODULE_BIND_LOCAL));
  if (!module) {
    g_warning("The browser module cannot be opened: %s", g_module_error());
    throw not_registered(path);
  }
  // A module of another build (the package upgraded under a running program) may not fit
  // what this program hands it, however alike its names.
  const auto* build = symbol<const char*>(module.get(), web_player::kBuildIdSymbol);
  if (build == nullptr || *build == nullptr || std::strcmp(*build, kSorvantiBuildId) != 0) {
    g_warning("The browser module %s is not of this program's build", path.c_str());
    throw not_registered(path);
  }
  const auto* make =
      symbol<web_player::BrowserMaker>(module.get(), web_player::kBrowserMakerSymbol);
  if (make == nullptr || *make == nullptr) {
    g_warning("The browser module %s offers no browser", path.c_str());
    throw not_registered(path);
  }
  // WebKit cannot be unloaded, and the browsers made keep pointers into the module.
  g_module_make_resident(module.get());
  module.release();
  return *make;
}

std::unique_ptr<forms::HostedComponent> make_browser_from_module(
    std::span<const std::uint8_t> stored_state) {
  static web_player::BrowserMaker make = nullptr;
  if (!make) make = open_browser_module(browser_module_path());
  return make(stored_state);
}

}  // namespace app
