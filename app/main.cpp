#include <glib.h>

#include "app/browser_module.h"
#include "app/engine_module.h"
#include "app/project.h"
#include "app/start_ahead.h"
#include "forms/application.h"
#include "forms/shown_picture.h"
#include "player/engine/engine_interface.h"
#include "station_panel/form1_design.h"
#include "web_player/browser/browser_interface.h"

namespace {

#ifdef SORVANTI_MODULES_LINKED_IN
constexpr auto kMakeBrowser = web_player::make_browser_component;
constexpr auto kMakeEngine = player::make_engine;
#else
constexpr auto kMakeBrowser = app::make_browser_from_module;
constexpr auto kMakeEngine = app::make_engine_from_module;
#endif

}  // namespace

// The program hands its settings to the forms runtime, which runs it from then on. It reads
// no arguments of its own: the toolkit takes its standard ones, as in every GTK program.
int main(int argc, char** argv) {
  // Nothing here draws with OpenGL (the web views draw without it too), yet GTK would open
  // an OpenGL connection at start to learn what the display can do, and with Mesa that loads
  // a shader compiler of some 40 MB into the program. WebKit is told too, or it tries GL for
  // its buffers and warns that it cannot. Unless the user says otherwise; set here, before any
  // other thread runs.
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  // Started first, so that it works while GTK starts; it outlives the application.
  app::StartAhead ahead(forms::pictures_of(station_panel::form1_design()));
  forms::Application application(app::project_settings());
  app::connect_runtime(application.runtime(), kMakeBrowser, kMakeEngine);
  application.runtime().set_picture_loader(
      [&ahead](const std::string& path) { return ahead.picture(path); });
  return application.run(argc, argv);
}
