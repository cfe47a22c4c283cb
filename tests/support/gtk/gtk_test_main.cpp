#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cstdio>

// Window tests need a display: GTK is initialised (and gtkmm's wrappers registered) before the
// first widget is created, since a widget created earlier aborts the process.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "No display: run window tests inside scripts/with-test-env.\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  return RUN_ALL_TESTS();
}
