/*
 * Wires the engine module into the shared module helpers and keeps its engine maker, so later
 * engines are made without opening anything again.
 */
#include "app/engine_module.h"

#include <utility>

#include "app/program_module.h"

namespace app {

std::string engine_module_path(const char* program_link) {
  return module_path(SORVANTI_ENGINE_MODULE, program_link);
}

player::EngineMaker open_engine_module(const std::string& path) {
  return open_module_maker<player::EngineMaker>(path, player::kEngineBuildIdSymbol,
                                                player::kEngineMakerSymbol);
}

std::unique_ptr<player::EngineInterface> make_engine_from_module(
    player::EngineInterface::Listener listener) {
  static player::EngineMaker make = nullptr;
  if (!make) make = open_engine_module(engine_module_path());
  // The listener is moved on to the module's maker, so this function keeps no copy.
  return make(std::move(listener));
}

}  // namespace app
