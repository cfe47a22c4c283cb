#include "app/project.h"
#include "forms/application.h"

// The program hands its settings to the forms runtime, which runs it from then on. It reads
// no arguments of its own: the toolkit takes its standard ones, as in every GTK program.
int main(int argc, char** argv) {
  forms::Application application(app::project_settings());
  app::connect_runtime(application.runtime());
  return application.run(argc, argv);
}
