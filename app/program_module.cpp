#include "app/program_module.h"

#include <cstring>
#include <memory>
#include <string>

#include <gmodule.h>

#include "base/glib_handles.h"
#include "forms/runtime_error.h"
#include "sorvanti_build_id.h"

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

// The modules' place is fixed relative to the program, the same in the build folder and once
// installed (bin/sorvanti beside lib/.../sorvanti/), so the program can be moved as a whole.
// Without the program's own place there is no telling where a module is.
std::string module_path(const std::string& file, const char* program_link) {
  base::GCharPtr program(g_file_read_link(program_link, nullptr));
  if (!program) throw not_registered(file);
  base::GCharPtr folder(g_path_get_dirname(program.get()));
  return std::string(folder.get()) + "/" + file;
}

const void* open_module(const std::string& path, const char* build_symbol,
                        const char* maker_symbol) {
  // Local binding: what the module brings (its libraries) stays its own. Every symbol is bound
  // now, so a module that does not fit the program fails here, not later.
  ModulePtr module(g_module_open(path.c_str(), G_MODULE_BIND_LOCAL));
  if (!module) {
    g_warning("A module of the program cannot be opened: %s", g_module_error());
    throw not_registered(path);
  }
  // A module of another build (the package upgraded under a running program) may not fit
  // what this program hands it, however alike its names.
  const auto* build = symbol<const char*>(module.get(), build_symbol);
  if (build == nullptr || *build == nullptr || std::strcmp(*build, kSorvantiBuildId) != 0) {
    g_warning("The module %s is not of this program's build", path.c_str());
    throw not_registered(path);
  }
  const auto* maker = symbol<void*>(module.get(), maker_symbol);
  if (maker == nullptr || *maker == nullptr) {
    g_warning("The module %s offers no %s", path.c_str(), maker_symbol);
    throw not_registered(path);
  }
  // Neither WebKit nor GStreamer can be unloaded, and what the module makes keeps pointers
  // into it.
  g_module_make_resident(module.get());
  module.release();
  return maker;
}

}  // namespace app
