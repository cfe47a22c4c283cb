#include "forms/runtime.h"

#include <glibmm/error.h>
#include <glibmm/main.h>

#include <algorithm>
#include <exception>

#include "forms/form.h"
#include "forms/message_box_presenter.h"

namespace forms {
namespace {

// Counts handler nesting for as long as one delivery lasts, even when it ends by an error.
class Depth {
 public:
  explicit Depth(int& depth) : depth_(depth) { ++depth_; }
  ~Depth() { --depth_; }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;

 private:
  int& depth_;
};

// A fault that is not a run-time error of the program still ends it the same visible way.
RuntimeError internal_error(const std::string& what) {
  return {51, "Error interno: " + what, "Internal error: " + what};
}

}  // namespace

Runtime::Runtime() = default;

Runtime::~Runtime() {
  ending_ = true;
  for (Form* form : std::vector<Form*>(loaded_forms_))
    form->unload();
  default_instances_.clear();
  dispose_idle_.disconnect();
  disposed_.clear();
}

void Runtime::register_component(const std::string& prog_id, HostedFactory factory) {
  factories_[prog_id] = std::move(factory);
}

std::unique_ptr<HostedComponent> Runtime::create_component(
    const std::string& prog_id, std::span<const std::uint8_t> state) const {
  auto found = factories_.find(prog_id);
  if (found == factories_.end()) return nullptr;
  return found->second(state);
}

Glib::RefPtr<Gdk::Pixbuf> Runtime::load_picture(const std::string& path) const {
  if (!picture_loader_ || path.empty()) return {};
  try {
    return picture_loader_(path);
  } catch (const std::exception&) {
    return {};  // a picture that cannot be had leaves its place empty
  }
}

std::vector<Glib::RefPtr<Gdk::Pixbuf>> Runtime::load_icon_images(const std::string& path) const {
  if (!icon_loader_ || path.empty()) return {};
  try {
    return icon_loader_(path);
  } catch (const std::exception&) {
    return {};
  }
}

void Runtime::set_error_presenter(std::unique_ptr<ErrorPresenter> presenter) {
  presenter_ = std::move(presenter);
}

void Runtime::raise(const std::function<void()>& handler, Form* form) {
  if (ending_) return;
  if (depth_ > 0) {
    Depth nested(depth_);
    handler();  // the caller's mode decides what its error does
    return;
  }
  Depth outermost(depth_);
  try {
    handler();
  } catch (const RuntimeError& error) {
    fail(error, form);
  } catch (const std::exception& fault) {
    fail(internal_error(fault.what()), form);
  } catch (const Glib::Error& fault) {
    fail(internal_error(fault.what()), form);
  }
}

void Runtime::fail(const RuntimeError& error, Form* form) {
  if (ending_) return;
  // From here on no event reaches a handler, not even while the message box waits.
  ending_ = true;
  if (!presenter_) presenter_ = std::make_unique<MessageBoxPresenter>(spanish_);
  // The handler may have unloaded its own window before it failed: then the box stands alone.
  presenter_->present(title_, error, form != nullptr ? form->window() : nullptr);
  end(1);
}

void Runtime::end(int exit_status) {
  ending_ = true;
  exit_status_ = exit_status;
  for (Form* form : std::vector<Form*>(loaded_forms_))
    form->unload();
  if (end_handler_) end_handler_(exit_status);
}

void Runtime::form_loaded(Form& form) {
  loaded_forms_.push_back(&form);
  loaded_.emit(form);
}

void Runtime::form_unloaded(Form& form, std::unique_ptr<Disposable> remains) {
  std::erase(loaded_forms_, &form);
  if (remains) {
    disposed_.push_back(std::move(remains));
    // Right after the unloading event returns, ahead of everything else waiting: a window that
    // keeps the loop busy must not put off its own end.
    if (!dispose_idle_.connected())
      dispose_idle_ = Glib::signal_idle().connect(
          [this] {
            dispose_now();
            return false;
          },
          Glib::PRIORITY_HIGH);
  }
  unloaded_.emit(form);
}

}  // namespace forms
