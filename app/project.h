#pragma once

#include "forms/hosted_component.h"
#include "forms/project_settings.h"
#include "forms/runtime.h"

namespace app {

// What Sorvanti tells the forms runtime about itself at start.
forms::ProjectSettings project_settings();

// Gives the runtime what the designs name: the hosted components and the embedded pictures.
// The web player windows' browser comes from `make_browser`: the program opens its module
// (app/browser_module.h), the tests link it in (web_player::make_browser_component).
void connect_runtime(forms::Runtime& runtime, forms::HostedFactory make_browser);

}  // namespace app
