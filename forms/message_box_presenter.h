#pragma once

#include "forms/error_presenter.h"

namespace forms {

// The runtime's own error message box: modal, titled with the application title, giving the
// error's number and description in the runtime's first language (Spanish, or English).
class MessageBoxPresenter : public ErrorPresenter {
 public:
  explicit MessageBoxPresenter(bool spanish = true) : spanish_(spanish) {}
  void present(const std::string& title, const RuntimeError& error, Gtk::Window* parent) override;

  // The text the box shows, e.g. "Se ha producido el error '13' en tiempo de ejecución: ...".
  static std::string message(const RuntimeError& error, bool spanish);

 private:
  bool spanish_;
};

}  // namespace forms
