#pragma once

#include "forms/project_settings.h"

namespace app {

// What Sorvanti tells the forms runtime about itself at start.
forms::ProjectSettings project_settings();

// Gives the runtime what the designs name: the hosted components and the embedded pictures.
void connect_runtime(forms::Runtime& runtime);

}  // namespace app
