#pragma once

#include "forms/hosted_component.h"
#include "forms/project_settings.h"
#include "forms/runtime.h"
#include "player/engine/engine_interface.h"

namespace app {

// What Sorvanti tells the forms runtime about itself at start.
forms::ProjectSettings project_settings();

// Gives the runtime what the designs name: the hosted components and the embedded pictures.
// The web player windows' browser comes from `make_browser` and the player's engine from
// `make_engine`: the program opens their modules (app/browser_module.h, app/engine_module.h),
// the tests link them in (web_player::make_browser_component, player::make_engine).
void connect_runtime(forms::Runtime& runtime, forms::HostedFactory make_browser,
                     player::EngineMaker make_engine);

}  // namespace app
