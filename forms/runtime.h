#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include <gdkmm/pixbuf.h>
#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include "forms/error_presenter.h"
#include "forms/hosted_component.h"

namespace forms {

class Form;

using PictureLoader = std::function<Glib::RefPtr<Gdk::Pixbuf>(const std::string& path)>;
using IconLoader = std::function<std::vector<Glib::RefPtr<Gdk::Pixbuf>>(const std::string& path)>;

// Something a window leaves behind when it unloads, destroyed as soon as the event that
// unloaded it has returned (a widget must not be deleted inside its own signal).
class Disposable {
 public:
  virtual ~Disposable() = default;
};

// What every window of one application shares: the components it can host, where its pictures
// come from, the default instances of its designs, how events are delivered and how an error
// ends it. Nothing here is global; the Application owns one, and a test may make its own.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void set_title(std::string title) { title_ = std::move(title); }
  const std::string& title() const { return title_; }

  // Hosted components by ProgID. With no factory for a ProgID its containers stay empty.
  void register_component(const std::string& prog_id, HostedFactory factory);
  std::unique_ptr<HostedComponent> create_component(const std::string& prog_id,
                                                    std::span<const std::uint8_t> state) const;

  // Pictures and icons named by designs. Without a loader, or when it fails, nothing is drawn.
  void set_picture_loader(PictureLoader loader) { picture_loader_ = std::move(loader); }
  void set_icon_loader(IconLoader loader) { icon_loader_ = std::move(loader); }
  Glib::RefPtr<Gdk::Pixbuf> load_picture(const std::string& path) const;
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> load_icon_images(const std::string& path) const;

  // The error message box; the real one unless replaced.
  void set_error_presenter(std::unique_ptr<ErrorPresenter> presenter);
  void set_spanish(bool spanish) { spanish_ = spanish; }

  // The one object of a design that handlers reach by its name: created on first use (not
  // loaded), never released while the runtime lives. F is constructed from this Runtime.
  template <class F>
  F& default_instance() {
    auto& slot = default_instances_[std::type_index(typeid(F))];
    if (!slot) slot = std::make_unique<F>(*this);
    return static_cast<F&>(*slot);
  }
  template <class F>
  bool has_default_instance() const {
    return default_instances_.contains(std::type_index(typeid(F)));
  }

  // Delivers an event to its handler. Entered from the event loop, a handler that lets a
  // RuntimeError out ends the application: the error message box, then end(). A handler
  // raised inside another one (Load by Show) passes its error to that caller instead.
  // After the application has begun to end, events are dropped. `form` is the window whose
  // handler it is, if any: the error message box then belongs to that window.
  void raise(const std::function<void()>& handler, Form* form = nullptr);
  bool in_handler() const { return depth_ > 0; }

  // Ends the application: every loaded window is unloaded and the end handler is told the
  // exit status (non-zero after an error).
  void end(int exit_status);
  bool ending() const { return ending_; }
  int exit_status() const { return exit_status_; }
  void set_end_handler(std::function<void(int exit_status)> handler) {
    end_handler_ = std::move(handler);
  }

  // Windows as they load and unload; the application keeps its window list from these.
  sigc::signal<void(Form&)>& signal_loaded() { return loaded_; }
  sigc::signal<void(Form&)>& signal_unloaded() { return unloaded_; }
  const std::vector<Form*>& loaded_forms() const { return loaded_forms_; }

  // Used by Form.
  void form_loaded(Form& form);
  void form_unloaded(Form& form, std::unique_ptr<Disposable> remains);
  // Destroys now what unloaded windows left behind (the application does so before it returns).
  void dispose_now() { disposed_.clear(); }

 private:
  void fail(const RuntimeError& error, Form* form);

  std::string title_;
  bool spanish_ = true;
  std::map<std::string, HostedFactory> factories_;
  PictureLoader picture_loader_;
  IconLoader icon_loader_;
  std::unique_ptr<ErrorPresenter> presenter_;
  std::map<std::type_index, std::unique_ptr<Form>> default_instances_;
  int depth_ = 0;
  bool ending_ = false;
  int exit_status_ = 0;
  std::function<void(int)> end_handler_;
  sigc::signal<void(Form&)> loaded_, unloaded_;
  std::vector<Form*> loaded_forms_;
  std::vector<std::unique_ptr<Disposable>> disposed_;
  sigc::connection dispose_idle_;
};

}  // namespace forms
