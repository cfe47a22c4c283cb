#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/window.h>

#include "forms/design.h"
#include "forms/dispatch.h"
#include "forms/hosted_container.h"
#include "forms/label_control.h"
#include "forms/line_control.h"
#include "forms/picture_control.h"
#include "forms/runtime.h"
#include "forms/timer_control.h"

namespace forms {

// A window object built from its design. The object lives on (a default instance for ever);
// its window exists from each load to the next unload:
//   show()  not loaded: creates the window and its elements, raises Load, then shows it;
//           loaded: shows it if hidden, else only brings it forward.
//   closing the window (its close button) unloads it: window and components go, the object
//   stays, and the next show() loads it again.
//
// A window of the program derives from Form, passes its design and wires its handlers in the
// constructor; Load and Resize are virtual:
//
//   class Form1 : public forms::Form {
//    public:
//     explicit Form1(forms::Runtime& runtime) : Form(runtime, form1_design()) {
//       handle_click("Image1", [this] { on_image1_click(); });
//     }
//    private:
//     void on_load() override {}
//   };
//
// Handlers run in default mode unless they say otherwise (see resume_next.h): an error that
// leaves a handler entered as an event ends the application after the error message box.
class Form {
 public:
  Form(Runtime& runtime, const FormDesign& design);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  void show();
  void unload();
  bool loaded() const { return loaded_ != nullptr; }

  const std::string& caption() const { return caption_; }
  void set_caption(const std::string& caption);
  // Client width in twips, as the window has it now.
  float scale_width() const;
  // Makes the window the active one, with the keyboard focus on its first tab stop if it has
  // one; raises RuntimeError 5 if it is not shown.
  void set_focus();

  const FormDesign& design() const { return design_; }
  Runtime& runtime() { return runtime_; }
  // The window while loaded, else null.
  Gtk::Window* window();

  // The elements of the loaded window by design name. Not loaded: RuntimeError 424.
  PictureControl& picture(const std::string& name);
  LabelControl& label(const std::string& name);
  LineControl& line(const std::string& name);
  TimerControl& timer(const std::string& name);
  HostedContainer& hosted(const std::string& name);

 protected:
  virtual void on_load() {}
  // Raised when the window is first shown and after each change of its size; a handler may
  // also call it directly.
  virtual void on_resize() {}

  // Handlers of the elements' events, wired once in the derived constructor.
  void handle_click(const std::string& picture, std::function<void()> handler);
  void handle_timer(const std::string& timer, std::function<void()> handler);
  void handle_event(const std::string& hosted, DispId event, std::function<void()> handler);

 private:
  struct Loaded;
  using Handlers = std::map<std::string, std::function<void()>>;
  void load();
  void create_window(Loaded& loaded);
  std::unique_ptr<Control> create_element(Loaded& loaded, const ElementDesign& element);
  // What an element calls to raise its event: the wired handler, delivered by the runtime.
  std::function<void()> delivery(const Handlers& handlers, const std::string& name);
  std::vector<Gtk::Widget*> tab_stops(Loaded& loaded) const;
  void on_size_allocated(int width, int height);
  void check_size();
  // The client area in pixels; only while loaded.
  Gtk::Allocation client_area() const;
  void on_hidden();
  template <class C>
  C& element(const std::string& name);

  Runtime& runtime_;
  const FormDesign& design_;
  std::string caption_;
  Handlers click_handlers_;
  Handlers timer_handlers_;
  std::map<std::pair<std::string, DispId>, std::function<void()>> event_handlers_;
  std::unique_ptr<Loaded> loaded_;
};

}  // namespace forms
