#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/runtime.h"

namespace forms {

class Form;

// A window design the project carries, by name, and how to reach its default instance.
struct FormEntry {
  std::string name;
  std::function<Form&(Runtime&)> default_instance;
};

template <class F>
FormEntry form_entry(std::string name) {
  return {std::move(name), [](Runtime& runtime) -> Form& { return runtime.default_instance<F>(); }};
}

// What the program hands to the runtime at start.
struct ProjectSettings {
  std::string name;
  std::string description;  // kept with the project, never shown
  std::string title;        // the application title: the error message box's caption
  std::string startup_form;
  std::vector<FormEntry> forms;                           // in project order
  std::vector<std::string> locales = {"es-ES", "en-US"};  // the runtime's own texts, first first
};

}  // namespace forms
