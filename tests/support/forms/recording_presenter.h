#pragma once

#include <string>
#include <vector>

#include "forms/error_presenter.h"

namespace testsupport {

// What the error message box would have shown.
struct ShownError {
  std::string title;
  int number = 0;
  std::string description;
  const Gtk::Window* parent = nullptr;  // the window the box belonged to, if any
};

// Stands in for the runtime's error message box: it records each error instead of waiting for
// a user to read it. The records live with the test, since the runtime owns the presenter.
class RecordingPresenter : public forms::ErrorPresenter {
 public:
  explicit RecordingPresenter(std::vector<ShownError>& shown) : shown_(shown) {}
  void present(const std::string& title, const forms::RuntimeError& error,
               Gtk::Window* parent) override {
    shown_.push_back({title, error.number(), error.description(), parent});
  }

 private:
  std::vector<ShownError>& shown_;
};

}  // namespace testsupport
