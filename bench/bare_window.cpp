// The peer of the program's start: a bare gtkmm window of the main window's size, nothing in
// it. bench/run-all times exec to its window mapped beside the program's.
#include <gtkmm.h>

int main(int argc, char** argv) {
  auto app = Gtk::Application::create(argc, argv, "org.sorvanti.bench.barewindow",
                                      Gio::APPLICATION_NON_UNIQUE);
  Gtk::Window window;
  window.set_title("Bare window");
  window.set_default_size(506, 574);
  window.set_resizable(false);
  window.set_position(Gtk::WIN_POS_CENTER);
  return app->run(window);
}
