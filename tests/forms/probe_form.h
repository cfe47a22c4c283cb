#pragma once

// A small window of every kind of element, for the runtime's window tests.

#include <gtkmm/drawingarea.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/form.h"

namespace probe {

inline const forms::FormDesign& probe_design() {
  using namespace forms;
  static const FormDesign d{
      .name = "Probe",
      .caption = "Probe",
      .client_width = 3000,  // 200 x 150 px
      .client_height = 2250,
      .back_color = FixedColor{255, 255, 255},
      .start_up_position = StartUpPosition::CenterScreen,
      .border = BorderStyle::Sizable,
      .icon = {},
      .elements =
          {
              PictureDesign{"Red", {150, 150, 600, 450}, "red", true, "Rojo", "F5"},  // 10,10 40x30
              PictureDesign{"Blue", {1500, 150, 600, 450}, "blue", false, "", ""},  // 100,10 40x30
              LabelDesign{"Heading",
                          {150, 900, 1500, 255},
                          "Radios FM",
                          Font{"MS Sans Serif", 9.75, 700},
                          SystemColor{18},
                          SystemColor{9},
                          true,
                          Alignment::Left,
                          1},
              LineDesign{"Rule", {150, 1350}, {2850, 1350}, 3, SystemColor{8}},  // row 90
              TimerDesign{"Tick", 5, false},
              // Tab order: Other (registered only by the tests that need a second stop), the
              // heading (which never takes the focus), Thing.
              HostedDesign{"Thing", {150, 1650, 1500, 450}, "Test.Thing", {7, 8, 9}, 2},
              HostedDesign{"Nothing", {1800, 1650, 900, 450}, "Not.Registered", {}, 3},
              HostedDesign{"Other", {2250, 1650, 600, 450}, "Test.Other", {}, 0},  // 150,110
              ImageListDesign{"Icons", {1, 2}},
          },
  };
  return d;
}

// Red: 20 x 15, one colour (drawn stretched to 40 x 30). Blue: 40 x 30 in two halves, blue and
// green, so that natural size can be checked pixel for pixel.
inline Glib::RefPtr<Gdk::Pixbuf> load_picture(const std::string& path) {
  if (path == "red") {
    auto p = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 20, 15);
    p->fill(0xff000000);
    return p;
  }
  auto p = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 40, 30);
  p->fill(0x0000ff00);
  Gdk::Pixbuf::create_subpixbuf(p, 20, 0, 20, 30)->fill(0x00ff0000);
  return p;
}

// A hosted component that keeps its stored state, answers DISPID 1 and raises events on demand.
class Thing : public forms::HostedComponent {
 public:
  Thing(std::span<const std::uint8_t> stored, int& alive)
      : state(stored.begin(), stored.end()), alive_(alive) {
    ++alive_;
    area.set_can_focus(true);
  }
  ~Thing() override { --alive_; }
  Gtk::Widget& widget() override { return area; }
  forms::Variant invoke(forms::DispId id, forms::CallKind kind,
                        std::span<const forms::Variant> args) override {
    if (id == 1 && kind == forms::CallKind::PropertyPut) {
      value = args[0].to_string();
      return {};
    }
    throw forms::RuntimeError::member_not_supported();
  }
  void fire(forms::DispId id) { raise_event(id); }

  std::vector<std::uint8_t> state;
  std::string value;
  Gtk::DrawingArea area;

 private:
  int& alive_;
};

class ProbeForm : public forms::Form {
 public:
  explicit ProbeForm(forms::Runtime& runtime) : Form(runtime, probe_design()) {
    handle_click("Red", [this] {
      ++red_clicks;
      if (on_red_click) on_red_click();
    });
    handle_click("Blue", [this] { ++blue_clicks; });
    handle_timer("Tick", [this] {
      ++ticks;
      if (on_tick) on_tick();
    });
    handle_event("Thing", 104, [this] { ++events; });
  }

  int loads = 0, resizes = 0, red_clicks = 0, blue_clicks = 0, ticks = 0, events = 0;
  bool visible_during_load = true;
  std::function<void()> on_load_extra, on_tick, on_red_click;

  Thing& thing() { return static_cast<Thing&>(*hosted("Thing").component()); }

 private:
  void on_load() override {
    ++loads;
    visible_during_load = window()->get_visible();
    if (on_load_extra) on_load_extra();
  }
  void on_resize() override { ++resizes; }
};

inline void register_thing(forms::Runtime& runtime, int& alive,
                           const std::string& prog_id = "Test.Thing") {
  runtime.register_component(prog_id, [&alive](std::span<const std::uint8_t> state) {
    return std::make_unique<Thing>(state, alive);
  });
}

// A runtime with the probe's component and pictures, for a test fixture to derive from. The
// counts of live components are declared first, so they outlive the runtime's components.
struct ProbeRuntime {
  ProbeRuntime() {
    register_thing(runtime, alive);
    runtime.set_picture_loader(load_picture);
  }
  int alive = 0, others = 0;
  forms::Runtime runtime;
};

}  // namespace probe
