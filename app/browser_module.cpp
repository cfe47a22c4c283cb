#include "app/browser_module.h"

#include <memory>
#include <string>

#include <gmodule.h>

#include "base/glib_handles.h"
#include "forms/runtime_error.h"
#include "web_player/browser/browser_interface.h"

namespace app {
namespace {

struct ModuleClose {
  void operator()(GModule* module) const { g_module_close(module); }
};
using ModulePtr = std::unique_ptr<GModule, ModuleClose>;

// The module's place is fixed relative to the program, the same in the build folder and once
// installed (bin/sorvanti beside lib/.../sorvanti/), so the program can be moved as a whole.
std::string module_path() {
  base::GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
  base::GCharPtr folder(g_path_get_dirname(program ? program.get() : "."));
  return std::string(folder.get()) + "/" + SORVANTI_BROWSER_MODULE;
}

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

web_player::BrowserMaker open_module() {
  const std::string path = module_path();
  // Local binding: what the module brings (WebKit and its libraries) stays its own. Every
  // symbol is bound now, so a module that does not fit the program fails here, not later.
  ModulePtr module(g_module_open(path.c_str(), G_MODULE_BIND_LOCAL));
  gpointer entry = nullptr;
  if (!module || !g_module_symbol(module.get(), web_player::kBrowserMakerSymbol, &entry) ||
      !entry) {
    g_warning("The browser module cannot be opened: %s", g_module_error());
    throw not_registered(path);
  }
  // WebKit cannot be unloaded, and the browsers made keep pointers into the module.
  g_module_make_resident(module.get());
  module.release();
  return *static_cast<const web_player::BrowserMaker*>(entry);
}

}  // namespace

std::unique_ptr<forms::HostedComponent> make_browser_from_module(
    std::span<const std::uint8_t> stored_state) {
  static web_player::BrowserMaker make = nullptr;
  if (!make) make = open_module();
  return make(stored_state);
}

}  // namespace app
