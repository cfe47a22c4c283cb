#pragma once

#include "forms/project_settings.h"
#include "forms/runtime.h"

namespace forms {

// Runs a program of windows: creates, loads and shows the start-up form, keeps every loaded
// window in one Gtk::Application, and returns when the last loaded window is unloaded,
// whichever closed first, or when an error has ended the program (then non-zero).
class Application {
 public:
  explicit Application(ProjectSettings settings);

  // Register hosted components, loaders or a presenter here before run().
  Runtime& runtime() { return runtime_; }

  // argc and argv are main()'s: the toolkit takes its standard options from them (--display
  // and the like); the program reads none of its own.
  int run(int argc = 0, char** argv = nullptr);

 private:
  ProjectSettings settings_;
  Runtime runtime_;
};

}  // namespace forms
