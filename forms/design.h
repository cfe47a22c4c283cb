#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "forms/color.h"

// A window's design as data: what the window looks like when loaded, element by element.
// All positions and sizes are in twips of the client area.
namespace forms {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};
struct Point {
  int x = 0, y = 0;
};

struct Font {
  std::string family;
  double size_points = 8.25;
  int weight = 400;  // 700 is bold
  bool italic = false;
};

enum class Alignment { Left, Right, Center };

// A stored picture, drawn stretched to fill the rectangle or at its natural size from the
// top-left corner. Raises Click.
struct PictureDesign {
  std::string name;
  Rect rect;
  std::string picture;  // resource path; empty for none
  bool stretch = false;
  std::string accessible_name;  // what a screen reader says it is; empty for nothing
  // A key that clicks it whatever has the keyboard focus in its window, written as GTK writes
  // accelerators ("F5", "<Alt>Home"); empty for none. The picture itself never takes the focus.
  std::string shortcut;
};

// Text on one line, clipped to its rectangle; never sizes itself. It has its place in the
// window's tab order but never takes the focus.
struct LabelDesign {
  std::string name;
  Rect rect;
  std::string caption;
  Font font;
  Color fore_color = SystemColor{18};
  Color back_color = SystemColor{15};
  bool opaque = true;
  Alignment alignment = Alignment::Left;
  int tab_index = 0;
};

// A straight line between two points, `width_pixels` thick, centred on the points' row.
struct LineDesign {
  std::string name;
  Point from, to;
  int width_pixels = 1;
  Color color = SystemColor{8};
};

// Raises Timer every `interval_ms` while enabled. Invisible.
struct TimerDesign {
  std::string name;
  int interval_ms = 0;
  bool enabled = true;
};

// A component created from its stored state by the factory registered for its ProgID. Its
// widget is a tab stop: the keyboard focus visits the window's stops by their tab index.
struct HostedDesign {
  std::string name;
  Rect rect;
  std::string prog_id;
  std::vector<std::uint8_t> stored_state;
  int tab_index = 0;
};

// Images kept for the window's use; only the stored state is carried.
struct ImageListDesign {
  std::string name;
  std::vector<std::uint8_t> stored_state;
};

using ElementDesign = std::variant<PictureDesign, LabelDesign, LineDesign, TimerDesign,
                                   HostedDesign, ImageListDesign>;

enum class BorderStyle { None, FixedSingle, Sizable, FixedDialog };
enum class StartUpPosition { Manual, CenterScreen };

struct FormDesign {
  std::string name;
  std::string caption;
  int client_width = 0;  // twips
  int client_height = 0;
  Color back_color = SystemColor{15};
  StartUpPosition start_up_position = StartUpPosition::CenterScreen;
  BorderStyle border = BorderStyle::Sizable;
  std::string icon;                     // resource path of an icon file; empty for none
  std::vector<ElementDesign> elements;  // in design order: later ones are drawn on top
};

// The name every kind of element carries.
const std::string& name_of(const ElementDesign& element);

}  // namespace forms
