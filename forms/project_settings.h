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

// What the program says about itself: its version record's texts, and the id by which the
// desktop knows it (empty: the application has no id, as in tests).
struct ProjectIdentity {
  std::string application_id;  // reverse-DNS; also the window class
  std::string version;         // four parts, "1.0.0.0"
  std::string version_text;    // "1.00"
  std::string company;
  std::string copyright;
  std::string internal_name;      // the executable's file name without extension
  std::string original_filename;  // the executable's file name as the version record keeps it
};

// What the program hands to the runtime at start.
struct ProjectSettings {
  std::string name;
  std::string description;  // kept with the project, never shown
  std::string title;        // the application title: the error message box's caption
  std::string startup_form;
  std::vector<FormEntry> forms;                           // in project order
  std::vector<std::string> component_libraries = {};      // ProgIDs of the hosted components
  std::vector<std::string> locales = {"es-ES", "en-US"};  // the runtime's own texts, first first
  ProjectIdentity identity = {};
};

}  // namespace forms
