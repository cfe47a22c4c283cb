#include "forms/application.h"

#include <gdk/gdk.h>
#include <gtkmm/application.h>

#include <iostream>

#include "forms/form.h"

namespace forms {

Application::Application(ProjectSettings settings) : settings_(std::move(settings)) {
  runtime_.set_title(settings_.title);
  runtime_.set_spanish(settings_.locales.empty() || settings_.locales.front().starts_with("es"));
}

const FormEntry* Application::startup_entry() const {
  for (const FormEntry& entry : settings_.forms)
    if (entry.name == settings_.startup_form) return &entry;
  return nullptr;
}

int Application::run(int argc, char** argv) {
  // A project whose start-up window is not among its designs cannot start: say so and stop,
  // rather than run with no window at all.
  const FormEntry* startup = startup_entry();
  if (startup == nullptr) {
    std::cerr << settings_.name << ": the start-up window \"" << settings_.startup_form
              << "\" is not one of the project's window designs\n";
    return 2;
  }

  const std::string& id = settings_.identity.application_id;
  // Non-unique: every start is a program of its own, as the user expects of a player.
  auto app = argc > 0 ? Gtk::Application::create(argc, argv, id, Gio::APPLICATION_NON_UNIQUE)
                      : Gtk::Application::create(id, Gio::APPLICATION_NON_UNIQUE);
  // Windows carry the application id as their X11 class, which is how the desktop matches
  // them to the launcher of the same name.
  if (!id.empty()) gdk_set_program_class(id.c_str());
  sigc::connection loaded = runtime_.signal_loaded().connect([&](Form& form) {
    // Added before it is shown, so the application never runs out of windows in between.
    // Gtk::Application lets go of a window as it hides, which is its unload: with none left,
    // run() returns.
    app->add_window(*form.window());
  });
  runtime_.set_end_handler([&](int) { app->quit(); });

  app->signal_activate().connect([&] {
    Form& form = startup->default_instance(runtime_);
    runtime_.raise([&] { form.show(); }, &form);
  });

  app->run();
  loaded.disconnect();
  runtime_.set_end_handler({});
  runtime_.dispose_now();
  return runtime_.exit_status();
}

}  // namespace forms
