#pragma once

#include <string>

#include "forms/runtime_error.h"

namespace Gtk {
class Window;
}

namespace forms {

// Shows the user an error that ends the application. The real one is a modal message box;
// tests put a recording one in its place.
class ErrorPresenter {
 public:
  virtual ~ErrorPresenter() = default;
  // Returns once the user has read it. `parent` is the window whose handler failed, if that
  // window is still there: the box belongs to it.
  virtual void present(const std::string& title, const RuntimeError& error,
                       Gtk::Window* parent) = 0;
};

}  // namespace forms
