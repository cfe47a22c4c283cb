#pragma once

#include <memory>
#include <string>

#include "player/engine/engine_interface.h"

namespace app {

// Makes the player's engine with the engine module, which is opened the first time an engine
// is asked for (once the main window is drawn, or at an earlier click) and then stays for the
// rest of the program's life: GStreamer's libraries are a fair part of what the program would
// otherwise load before its window shows. A module that cannot be opened, or that another
// build made, raises run-time error 339, and the next address tries again.
std::unique_ptr<player::EngineInterface> make_engine_from_module(
    player::EngineInterface::Listener listener);

// Where the module lies (app/program_module.h).
std::string engine_module_path(const char* program_link = "/proc/self/exe");

// Opens the module at `path` for good and gives the way it makes engines; error 339 if it
// cannot be opened, offers no engine, or is of another build than this program.
player::EngineMaker open_engine_module(const std::string& path);

}  // namespace app
