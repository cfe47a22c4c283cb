#include "app/project.h"
#include "forms/application.h"

// The program hands its settings to the forms runtime, which runs it from then on; no
// command line is read.
int main() {
  forms::Application application(app::project_settings());
  app::connect_runtime(application.runtime());
  return application.run();
}
