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
  // A critical warning from GLib or GTK is a fault of ours (a widget used after GTK destroyed
  // it, a handler left connected): it fails the test run instead of scrolling by.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
  return RUN_ALL_TESTS();
}
