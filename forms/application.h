#pragma once

#include "forms/project_settings.h"
#include "forms/runtime.h"

namespace forms {

// Runs a program of windows: creates, loads and shows the start-up form, keeps every loaded
// window in one Gtk::Application, and returns when the last loaded window is unloaded,
// whichever closed first, or when an error has ended the program (then non-zero). A start-up
// window that is not among the designs ends it at once with a message on stderr (status 2).
class Application {
 public:
  explicit Application(ProjectSettings settings);

  // Register hosted components, loaders or a presenter here before run().
  Runtime& runtime() { return runtime_; }

  // argc and argv are main()'s: the toolkit takes its standard options from them (--display
  // and the like); the program reads none of its own.
  int run(int argc = 0, char** argv = nullptr);

 private:
  const FormEntry* startup_entry() const;

  ProjectSettings settings_;
  Runtime runtime_;
};

}  // namespace forms
