#include <gmodule.h>

#include "player/engine/engine_interface.h"
#include "sorvanti_build_id.h"

// What the program looks up in the engine module: the one way in, a plain function pointer
// under a C name, and the build it belongs to.
extern "C" {
G_MODULE_EXPORT extern const player::EngineMaker sorvanti_engine_maker;
const player::EngineMaker sorvanti_engine_maker = &player::make_engine;
G_MODULE_EXPORT extern const char* const sorvanti_engine_build_id;
const char* const sorvanti_engine_build_id = kSorvantiBuildId;
}
