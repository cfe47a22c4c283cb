/*
 * Builds a GTK window from a FormDesign on each load and tears it down on unload, while the Form
 * object and its wired handlers persist. load assembles a Loaded bundle of window, surface,
 * controls, signal connections and an idle size check before publishing it, tells the runtime, and
 * raises Load; show loads when needed and raises the first Resize. Element events reach handlers
 * through delivery closures and runtime_.raise, looked up by design name, plus DISPID for hosted
 * components. unload disconnects, stops timers, hides the window and hands the bundle to the
 * runtime.
 */
#include "forms/form.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "forms/form_surface.h"
#include "forms/idle_call.h"
#include "forms/image_list_control.h"
#include "forms/runtime_error.h"
#include "forms/twips.h"

namespace forms {

// Everything that exists only while the window is loaded.
struct Form::Loaded : Disposable {
  // size_check will call back into check_size on idle.
  Loaded(const Color& back_color, std::function<void()> check_size)
      : surface(back_color), size_check(std::move(check_size)) {}
  // Signals are cut first, so no callback reaches the form while its pieces are being destroyed.
  ~Loaded() override {
    for (auto& c : connections)
      c.disconnect();
    // Elements go before the surface and the window that hold them, last drawn first.
    surface.set_tab_stops({});
    while (!controls.empty())
      controls.pop_back();
  }

  Gtk::Window window;
  FormSurface surface;
  std::vector<std::unique_ptr<Control>> controls;  // design order
  // Non-owning pointers into controls; if two elements share a name, the later one wins.
  std::map<std::string, Control*> by_name;
  std::vector<sigc::connection> connections;
  // Resize is raised once a change of size has settled, not in the middle of laying out.
  IdleCall size_check;
  // Separates the first show, which raises Resize itself, from later size changes seen by
  // on_size_allocated.
  bool shown_once = false;
  // The client size in pixels that went out with the last Resize; a new size must differ from it
  // to raise another.
  int reported_width = 0, reported_height = 0;
};

// design_ is a reference, so the design must outlive the form.
Form::Form(Runtime& runtime, const FormDesign& design)
    : runtime_(runtime), design_(design), caption_(design.caption) {}

// A form destroyed while loaded still passes its window to the runtime through unload.
Form::~Form() {
  unload();
}

Gtk::Window* Form::window() {
  return loaded_ ? &loaded_->window : nullptr;
}

void Form::show() {
  if (runtime_.ending()) return;  // nothing loads while the application ends
  if (!loaded_) {
    load();
    if (!loaded_) return;  // Load ended the application
  }
  Loaded& l = *loaded_;
  // Already on screen: it is only brought forward, with no Load or Resize.
  if (l.window.get_visible()) {
    l.window.present();
    return;
  }
  l.window.show();
  if (!l.shown_once) {
    l.shown_once = true;
    // Later allocations are compared against this size to decide whether Resize is due again.
    const Gtk::Allocation client = client_area();
    l.reported_width = client.get_width();
    l.reported_height = client.get_height();
    runtime_.raise([this] { on_resize(); }, this);
  }
}

void Form::load() {
  // Built aside first: a component that fails to start leaves the form unloaded.
  auto l = std::make_unique<Loaded>(design_.back_color, [this] { check_size(); });
  // Reset, so a caption a handler set during an earlier load does not carry over.
  caption_ = design_.caption;
  create_window(*l);
  for (const ElementDesign& element : design_.elements) {
    std::unique_ptr<Control> control = create_element(*l, element);
    l->by_name[control->name()] = control.get();
    l->controls.push_back(std::move(control));
  }
  // Needs by_name complete, so it runs only after every element exists.
  l->surface.set_tab_stops(tab_stops(*l));
  // window() returns null until this point.
  loaded_ = std::move(l);
  // The runtime's loaded listeners (Application adds the window here) run before any Load handler
  // can show or hide it.
  runtime_.form_loaded(*this);
  runtime_.raise([this] { on_load(); }, this);
}

void Form::create_window(Loaded& l) {
  Gtk::Window& w = l.window;
  w.set_title(caption_);
  // Only the default size: a Sizable window can still be resized by the user.
  w.set_default_size(to_pixels(design_.client_width), to_pixels(design_.client_height));
  if (design_.start_up_position == StartUpPosition::CenterScreen)
    w.set_position(Gtk::WIN_POS_CENTER);
  // Only Sizable lets the user resize; None also drops the decorations.
  w.set_resizable(design_.border == BorderStyle::Sizable);
  w.set_decorated(design_.border != BorderStyle::None);
  // An empty list from load_icon_images leaves the window's icon untouched.
  if (auto icons = runtime_.load_icon_images(design_.icon); !icons.empty()) w.set_icon_list(icons);
  w.add(l.surface);
  l.surface.show();
  // The surface's allocation is the client area, so its changes drive Resize.
  l.connections.push_back(l.surface.signal_size_allocate().connect(
      [this](Gtk::Allocation& a) { on_size_allocated(a.get_width(), a.get_height()); }));
  // The close button hides the window, and on_hidden turns that into an unload.
  l.connections.push_back(w.signal_hide().connect([this] { on_hidden(); }));
  // Before the focused control sees the key: a picture's key works whatever has the focus.
  l.connections.push_back(w.signal_key_press_event().connect(
      [&l](GdkEventKey* event) {
        // Searched in design order, so if two pictures share a key the first one wins.
        for (const auto& control : l.controls) {
          auto* picture = dynamic_cast<PictureControl*>(control.get());
          if (picture && picture->is_shortcut(*event) && picture->is_sensitive() &&
              picture->get_visible()) {
            picture->click_from_shortcut();
            // Returning true stops the key from reaching the focused widget.
            return true;
          }
        }
        return false;
      },
      false));
}

namespace {

// Merges the lambdas below into one visitor, one overload per element kind.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Widgets start hidden in GTK 3, so each placed element is shown here.
void place(Gtk::Layout& surface, Gtk::Widget& widget, int x, int y) {
  surface.put(widget, x, y);
  widget.show();
}

}  // namespace

std::function<void()> Form::delivery(const Handlers& handlers, const std::string& name) {
  auto found = handlers.find(name);
  // No handler wired for that name: an empty function.
  if (found == handlers.end()) return {};
  // The handler is copied into the closure, so a loaded element keeps the one it was built with.
  return [this, handler = found->second] { runtime_.raise(handler, this); };
}

std::unique_ptr<Control> Form::create_element(Loaded& l, const ElementDesign& element) {
  return std::visit(
      Overloaded{
          [&](const PictureDesign& d) -> std::unique_ptr<Control> {
            auto c = std::make_unique<PictureControl>(d, runtime_.load_picture(d.picture),
                                                      delivery(click_handlers_, d.name));
            place(l.surface, *c, to_pixels(d.rect.left), to_pixels(d.rect.top));
            return c;
          },
          [&](const LabelDesign& d) -> std::unique_ptr<Control> {
            auto c = std::make_unique<LabelControl>(d);
            place(l.surface, *c, to_pixels(d.rect.left), to_pixels(d.rect.top));
            return c;
          },
          [&](const LineDesign& d) -> std::unique_ptr<Control> {
            auto c = std::make_unique<LineControl>(d);
            // A line works out its own position from its two points and its width.
            place(l.surface, *c, c->left(), c->top());
            return c;
          },
          [&](const TimerDesign& d) -> std::unique_ptr<Control> {
            // A timer is invisible and is never put on the surface.
            return std::make_unique<TimerControl>(d, delivery(timer_handlers_, d.name));
          },
          [&](const HostedDesign& d) -> std::unique_ptr<Control> {
            auto c = std::make_unique<HostedContainer>(
                d, runtime_.create_component(d.prog_id, d.stored_state), l.surface);
            // The connection is kept in connections so unload cuts it; an event with no wired
            // handler is ignored.
            if (HostedComponent* component = c->component())
              l.connections.push_back(
                  component->signal_event().connect([this, name = d.name](DispId id) {
                    if (auto h = event_handlers_.find({name, id}); h != event_handlers_.end())
                      runtime_.raise(h->second, this);
                  }));
            return c;
          },
          [&](const ImageListDesign& d) -> std::unique_ptr<Control> {
            // Only stored state is kept, and nothing is placed.
            return std::make_unique<ImageListControl>(d);
          },
      },
      element);
}

std::vector<Gtk::Widget*> Form::tab_stops(Loaded& l) const {
  // Of the elements, only hosted components take the focus; labels keep a tab index but are
  // passed over, as are empty places.
  std::vector<std::pair<int, Gtk::Widget*>> stops;
  for (const ElementDesign& element : design_.elements)
    if (const auto* d = std::get_if<HostedDesign>(&element))
      if (HostedComponent* c = static_cast<HostedContainer*>(l.by_name.at(d->name))->component())
        stops.emplace_back(d->tab_index, &c->widget());
  // Stable, so equal tab indices keep design order: stops at indices 0, 0 and -1 come out as the
  // -1 stop, then the two 0 stops in the order they were designed.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Gtk::Widget*> widgets;
  for (const auto& stop : stops)
    widgets.push_back(stop.second);
  return widgets;
}

void Form::on_size_allocated(int width, int height) {
  if (!loaded_) return;
  Loaded& l = *loaded_;
  // No Resize before the first show or for an unchanged size; several allocations before idle
  // merge into one request.
  if (!l.shown_once || (width == l.reported_width && height == l.reported_height)) return;
  l.size_check.request();
}

// loaded_ is set here, because unload cancels size_check before it releases the bundle.
void Form::check_size() {
  Loaded& l = *loaded_;
  const Gtk::Allocation a = client_area();
  // Checked again at idle: with 400x300 reported, allocations of 410x300 and then 400x300 before
  // idle raise no Resize.
  if (a.get_width() == l.reported_width && a.get_height() == l.reported_height) return;
  l.reported_width = a.get_width();
  l.reported_height = a.get_height();
  runtime_.raise([this] { on_resize(); }, this);
}

Gtk::Allocation Form::client_area() const {
  // What the elements sit on, without whatever the window manager or the window itself puts
  // around it. Before the window is first shown it has the size its design gives it.
  if (!loaded_->window.get_visible())
    return {0, 0, to_pixels(design_.client_width), to_pixels(design_.client_height)};
  return loaded_->surface.get_allocation();
}

void Form::on_hidden() {
  // The close button hides the window: that is its unload.
  if (loaded_) unload();
}

void Form::unload() {
  if (!loaded_) return;
  // Moved out first, so loaded() is already false and a nested unload returns at once.
  std::unique_ptr<Loaded> l = std::move(loaded_);
  for (auto& c : l->connections)
    c.disconnect();
  // A pending check is cancelled, so check_size never runs without loaded_.
  l->size_check.cancel();
  // Timers stop so none ticks while the runtime still holds the bundle.
  for (auto& control : l->controls)
    if (auto* t = dynamic_cast<TimerControl*>(control.get())) t->set_enabled(false);
  l->window.hide();
  // Ownership passes to the runtime, which decides when the Loaded bundle is destroyed.
  runtime_.form_unloaded(*this, std::move(l));
}

void Form::set_caption(const std::string& caption) {
  caption_ = caption;
  // Handlers may set the same caption at every tick of a timer; GTK would pass each one on to
  // the X server and the window manager.
  if (loaded_ && loaded_->window.get_title() != caption) loaded_->window.set_title(caption);
}

float Form::scale_width() const {
  // Not loaded: the design's own width, already in twips.
  if (!loaded_) return static_cast<float>(design_.client_width);
  return to_twips(client_area().get_width());
}

void Form::set_focus() {
  // A hidden or unloaded window cannot take the focus.
  if (!loaded_ || !loaded_->window.get_visible()) throw RuntimeError::invalid_argument();
  loaded_->window.present();
  // The keyboard focus starts again at the first tab stop.
  loaded_->window.unset_focus();
  loaded_->surface.focus_first_stop();
}

template <class C>
C& Form::element(const std::string& name) {
  if (!loaded_) throw RuntimeError::object_required();
  auto found = loaded_->by_name.find(name);
  C* control = found == loaded_->by_name.end() ? nullptr : dynamic_cast<C*>(found->second);
  // A wrong name or a wrong kind is a programming error, a logic_error rather than a RuntimeError.
  if (control == nullptr)
    throw std::logic_error("no element " + name + " of that kind on " + design_.name);
  return *control;
}

PictureControl& Form::picture(const std::string& name) {
  return element<PictureControl>(name);
}
LabelControl& Form::label(const std::string& name) {
  return element<LabelControl>(name);
}
LineControl& Form::line(const std::string& name) {
  return element<LineControl>(name);
}
TimerControl& Form::timer(const std::string& name) {
  return element<TimerControl>(name);
}
HostedContainer& Form::hosted(const std::string& name) {
  return element<HostedContainer>(name);
}

namespace {

// Checked at wiring time: the design must have an element of that kind with that name, or the
// constructor throws.
template <class D>
void require(const FormDesign& design, const std::string& name) {
  for (const auto& element : design.elements)
    if (const auto* d = std::get_if<D>(&element); d != nullptr && d->name == name) return;
  throw std::logic_error("a handler for " + name + ", which " + design.name + " lacks");
}

}  // namespace

void Form::handle_click(const std::string& picture, std::function<void()> handler) {
  require<PictureDesign>(design_, picture);
  // A second call for the same picture replaces the first handler.
  click_handlers_[picture] = std::move(handler);
}

void Form::handle_timer(const std::string& timer, std::function<void()> handler) {
  require<TimerDesign>(design_, timer);
  timer_handlers_[timer] = std::move(handler);
}

void Form::handle_event(const std::string& hosted, DispId event, std::function<void()> handler) {
  require<HostedDesign>(design_, hosted);
  // Keyed by name and DISPID, so one hosted component can have a handler for each of its events.
  event_handlers_[{hosted, event}] = std::move(handler);
}

}  // namespace forms
