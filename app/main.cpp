#include <glib.h>

#include "app/browser_module.h"
#include "app/project.h"
#include "forms/application.h"

// The program hands its settings to the forms runtime, which runs it from then on. It reads
// no arguments of its own: the toolkit takes its standard ones, as in every GTK program.
int main(int argc, char** argv) {
  // Nothing here draws with OpenGL (the web views draw without it too), yet GTK would open
  // an OpenGL connection at start to learn what the display can do, and with Mesa that loads
  // a shader compiler of some 40 MB into the program. Unless the user says otherwise.
  g_setenv("GDK_GL", "disable", FALSE);
  forms::Application application(app::project_settings());
  app::connect_runtime(application.runtime(), app::make_browser_from_module);
  return application.run(argc, argv);
}
