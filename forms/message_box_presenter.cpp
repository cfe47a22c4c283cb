/*
 * Builds the error text in one of two languages and shows it in a modal error dialog with one OK
 * button.
 */
#include "forms/message_box_presenter.h"

#include <gtkmm/messagedialog.h>

namespace forms {

std::string MessageBoxPresenter::message(const RuntimeError& error, bool spanish) {
  const std::string number = std::to_string(error.number());
  // Spanish is also the fallback when the error has no English description.
  if (spanish || error.english_description().empty())
    return "Se ha producido el error '" + number + "' en tiempo de ejecución:\n\n" +
           error.description();
  return "Run-time error '" + number + "':\n\n" + error.english_description();
}

void MessageBoxPresenter::present(const std::string& title, const RuntimeError& error,
                                  Gtk::Window* parent) {
  // Markup is off, so the description shows as plain text; the last argument makes the box modal.
  Gtk::MessageDialog box(message(error, spanish_), false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK,
                         true);
  box.set_title(title);
  if (parent != nullptr) {
    // Over the window whose handler failed, and kept above it by the window manager.
    box.set_transient_for(*parent);
    box.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  } else {
    box.set_position(Gtk::WIN_POS_CENTER);
  }
  box.run();
}

}  // namespace forms
