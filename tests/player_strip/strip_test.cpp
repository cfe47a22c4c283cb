#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <atkmm/object.h>
#include <atkmm/stateset.h>
#include <gtk/gtk.h>
#include <gtkmm/fixed.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/scale.h>
#include <gtkmm/window.h>

#include "player/strip/strip.h"
#include "tests/support/gtk/click.h"
#include "tests/support/gtk/find_named.h"
#include "tests/support/gtk/screenshot.h"
#include "tests/support/loop/pump.h"

namespace player {
namespace {

using namespace std::chrono_literals;
using testsupport::click;
using testsupport::part;
using testsupport::press_key;
using testsupport::pump_until;

// Commands as short words, so that a list of them reads in an assertion.
std::string describe(const PlayerCommand& command) {
  struct {
    std::string operator()(const Play&) const { return "Play"; }
    std::string operator()(const Pause&) const { return "Pause"; }
    std::string operator()(const Stop&) const { return "Stop"; }
    std::string operator()(const SetVolume& v) const {
      return "SetVolume " + std::to_string(v.volume);
    }
    std::string operator()(const SetMuted& m) const { return m.muted ? "Mute" : "Unmute"; }
  } words;
  return std::visit(words, command);
}

// A plain window holding the strip at its place in the main window, by a fixed position as
// the forms layer puts it, recording every command the strip sends.
struct StripWindow {
  Gtk::Window window;
  Gtk::Fixed fixed;
  Strip strip;
  std::vector<std::string> commands;

  StripWindow() {
    fixed.put(strip, 8, 8);
    window.add(fixed);
    strip.signal_command().connect(
        [this](const PlayerCommand& c) { commands.push_back(describe(c)); });
    window.show_all();
    if (!pump_until([this] { return strip.get_mapped() && strip.get_allocated_width() > 1; }))
      throw std::runtime_error("the strip never showed");
  }

  void show(std::initializer_list<PlayerEvent> events) {
    for (const PlayerEvent& e : events)
      strip.show_event(e);
  }
  std::string state_line() { return part<Gtk::Label>(strip, "state_line").get_text(); }
  std::string now_playing() { return part<Gtk::Label>(strip, "now_playing").get_text(); }
  void click_centre(const std::string& name) {
    Gtk::Widget& w = part(strip, name);
    click(w, w.get_allocated_width() / 2.0, w.get_allocated_height() / 2.0);
  }
  Gtk::Menu& menu() {
    GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(strip.gobj()));
    if (menus == nullptr) throw std::logic_error("the strip has no context menu");
    return *Glib::wrap(GTK_MENU(menus->data));
  }
  // Right click on the display, as a listener opens the context menu.
  void right_click_display() {
    Gtk::Widget& display = part(strip, "display");
    click(display, 10, display.get_allocated_height() / 2.0, 3);
  }
  void click_menu_item(const std::string& name) {
    right_click_display();
    ASSERT_TRUE(pump_until([this] { return menu().get_mapped(); }));
    // Chosen as the pointer would (hovered, then activated): a synthetic click cannot do
    // it, since a menu ignores a release that comes within half a second of its opening
    // click by the events' own time stamps, and the click helper's events are all stamped with time
    // zero.
    auto& item = part<Gtk::MenuItem>(menu(), name);
    menu().select_item(item);
    menu().activate_item(item, true);
    ASSERT_TRUE(pump_until([this] { return !menu().get_mapped(); }));
  }
};

TEST(Strip, StateLineSaysWhatHappens) {
  using S = PlaybackState;
  const StateChanged connecting{S::Connecting}, buffering{S::Buffering}, playing{S::Playing};
  const StationName uno{"Radio Uno"};
  const TitleChanged song{"Artista - Canción"};
  struct Row {
    std::vector<PlayerEvent> events;
    std::string state_line, now_playing;
  };
  const std::vector<Row> rows = {
      {{}, "Sin emisora", ""},
      {{connecting}, "Conectando…", ""},
      {{connecting, buffering}, "Cargando…", ""},
      {{connecting, uno, buffering, BufferingProgress{45}}, "Cargando… 45 % · Radio Uno", ""},
      {{connecting, uno, playing, song}, "Reproduciendo · Radio Uno", "Artista - Canción"},
      {{connecting, playing, song}, "Reproduciendo", "Artista - Canción"},
      {{connecting, uno, playing, song, StateChanged{S::Paused}},
       "En pausa · Radio Uno",
       "Artista - Canción"},
      {{connecting, uno, playing, song, StateChanged{S::Stopped}}, "Detenido · Radio Uno", ""},
      // Another station: the last one's name and title go.
      {{connecting, uno, playing, song, connecting}, "Conectando…", ""},
      {{connecting, uno, playing, song, StateChanged{S::Idle}}, "Sin emisora", ""},
      // The stream dropped: same station, so its name stays through the retry.
      {{connecting, uno, playing, song, Reconnecting{3, 4000ms}},
       "Reconectando en 4 s… (intento 3) · Radio Uno",
       "Artista - Canción"},
      // Each try of a reconnection is part of it, not a new start; quick tries (less than a
      // second apart) are not counted down.
      {{connecting, uno, playing, Reconnecting{1, 1000ms}, connecting, buffering},
       "Reconectando… · Radio Uno",
       ""},
      {{connecting, uno, playing, Reconnecting{6, 250ms}}, "Reconectando… · Radio Uno", ""},
      // A percentage reported after a failure does not hide the failure.
      {{connecting, Failure{FailureReason::NotFound, "404"}, BufferingProgress{100}},
       "No se encontró la emisora",
       ""},
      {{connecting, StateChanged{S::Failed}}, "No se pudo reproducir la emisión", ""},
      {{connecting, Failure{FailureReason::ConnectionRefused, ""}, StateChanged{S::Failed}},
       "Conexión rechazada",
       ""},
      {{connecting, uno, playing, song, Failure{FailureReason::UnreadableStream, ""}},
       "La emisión no se puede leer · Radio Uno",
       ""},
      {{Failure{FailureReason::HostNotFound, ""}}, "No se encontró el servidor", ""},
      {{Failure{FailureReason::InvalidAddress, ""}}, "Dirección no válida", ""},
      {{Failure{FailureReason::TimedOut, ""}}, "El servidor no responde", ""},
      {{Failure{FailureReason::NotAudio, ""}}, "No es una emisión de audio", ""},
      {{Failure{FailureReason::NoAudioOutput, ""}}, "Sin salida de audio", ""},
      {{Failure{FailureReason::MissingDecoder, ""}}, "Formato de audio no compatible", ""},
  };
  for (const Row& row : rows) {
    StripWindow w;
    for (const PlayerEvent& e : row.events)
      w.strip.show_event(e);
    EXPECT_EQ(w.state_line(), row.state_line);
    EXPECT_EQ(w.now_playing(), row.now_playing) << "after: " << row.state_line;
  }
}

TEST(Strip, FailureDetailIsInTheTooltip) {
  StripWindow w;
  w.show({StateChanged{PlaybackState::Connecting},
          Failure{FailureReason::NotFound, "HTTP 404 en /radio.mp3"}});
  EXPECT_EQ(part(w.strip, "display").get_tooltip_text(),
            "No se encontró la emisora\nHTTP 404 en /radio.mp3");
}

TEST(Strip, ReconnectionCountsDownOnTheDisplay) {
  StripWindow w;
  w.show({StateChanged{PlaybackState::Playing}, Reconnecting{1, 1500ms}});
  EXPECT_EQ(w.state_line(), "Reconectando en 2 s… (intento 1)");
  EXPECT_TRUE(pump_until([&] { return w.state_line() == "Reconectando en 1 s… (intento 1)"; }));
  EXPECT_TRUE(pump_until([&] { return w.state_line() == "Reconectando…"; }));
}

TEST(Strip, ControlsAskForWhatTheListenerClicks) {
  StripWindow w;
  w.show({StateChanged{PlaybackState::Connecting}, StateChanged{PlaybackState::Playing}});
  w.click_centre("play_pause");
  w.show({StateChanged{PlaybackState::Paused}});
  w.click_centre("play_pause");
  w.click_centre("stop");
  w.click_centre("mute");
  w.click_centre("mute");
  EXPECT_EQ(w.commands, (std::vector<std::string>{"Pause", "Play", "Stop", "Mute", "Unmute"}));

  // The slider goes where it is clicked (three quarters along: louder than the 50 it had).
  w.commands.clear();
  auto& volume = part<Gtk::Scale>(w.strip, "volume");
  click(volume, volume.get_allocated_width() * 0.75, volume.get_allocated_height() / 2.0);
  const int level = static_cast<int>(volume.get_value());
  EXPECT_GT(level, 60);
  EXPECT_EQ(w.commands, std::vector<std::string>{"SetVolume " + std::to_string(level)});
}

TEST(Strip, ControlsThatMakeNoSenseDoNothing) {
  StripWindow w;  // no station yet: nothing to play or stop
  w.click_centre("play_pause");
  w.click_centre("stop");
  w.right_click_display();
  ASSERT_TRUE(pump_until([&] { return w.menu().get_mapped(); }));
  EXPECT_FALSE(part(w.menu(), "menu_play_pause").get_sensitive());
  EXPECT_FALSE(part(w.menu(), "menu_stop").get_sensitive());
  w.menu().popdown();
  EXPECT_TRUE(w.commands.empty());

  // Failed: nothing to stop, but playing again is offered.
  w.show({StateChanged{PlaybackState::Connecting}, Failure{FailureReason::TimedOut, ""}});
  w.click_centre("stop");
  w.click_centre("play_pause");
  EXPECT_EQ(w.commands, std::vector<std::string>{"Play"});
}

TEST(Strip, VolumeFromTheEngineMovesControlsWithoutEcho) {
  StripWindow w;
  EXPECT_EQ(part<Gtk::Scale>(w.strip, "volume").get_value(), 50);
  w.show({VolumeChanged{80, true}});
  EXPECT_EQ(part<Gtk::Scale>(w.strip, "volume").get_value(), 80);
  EXPECT_TRUE(part<Gtk::ToggleButton>(w.strip, "mute").get_active());
  EXPECT_TRUE(part<Gtk::CheckMenuItem>(w.menu(), "menu_mute").get_active());
  w.show({VolumeChanged{80, false}});
  EXPECT_FALSE(part<Gtk::CheckMenuItem>(w.menu(), "menu_mute").get_active());
  EXPECT_TRUE(w.commands.empty());
}

TEST(Strip, ContextMenuOffersTheSameActions) {
  StripWindow w;
  w.show({StateChanged{PlaybackState::Connecting}, StateChanged{PlaybackState::Playing}});
  w.click_menu_item("menu_play_pause");
  w.click_menu_item("menu_stop");
  w.click_menu_item("menu_mute");
  EXPECT_EQ(w.commands, (std::vector<std::string>{"Pause", "Stop", "Mute"}));
  // Muting from the menu shows on the strip's own button too.
  EXPECT_TRUE(part<Gtk::ToggleButton>(w.strip, "mute").get_active());
}

TEST(Strip, ContextMenuCanBeSwitchedOff) {
  StripWindow w;
  w.strip.set_context_menu_enabled(false);
  w.right_click_display();
  testsupport::pump_pending();
  EXPECT_FALSE(w.menu().get_visible());
}

TEST(Strip, KeepsItsSizeWithAVeryLongTitle) {
  StripWindow w;
  const int window_width = w.window.get_allocated_width();
  std::string longest;
  for (int i = 0; i < 40; ++i)
    longest += "Una canción muy larga ";
  w.show({StationName{longest}, StateChanged{PlaybackState::Playing}, TitleChanged{longest}});
  auto& title = part<Gtk::Label>(w.strip, "now_playing");
  ASSERT_TRUE(pump_until([&] { return title.get_layout()->is_ellipsized(); }));
  EXPECT_EQ(w.strip.get_allocated_width(), Strip::kWidth);
  EXPECT_EQ(w.strip.get_allocated_height(), Strip::kHeight);
  EXPECT_EQ(w.window.get_allocated_width(), window_width);
  EXPECT_TRUE(part<Gtk::Label>(w.strip, "state_line").get_layout()->is_ellipsized());
}

TEST(Strip, DisplayOnlyModeHidesTheControls) {
  StripWindow w;
  w.strip.set_ui_mode(UiMode::None);
  w.window.show_all();  // a host showing everything does not bring them back
  ASSERT_TRUE(pump_until([&] { return part(w.strip, "display").get_allocated_width() > 400; }));
  for (const char* control : {"play_pause", "stop", "mute", "volume"})
    EXPECT_FALSE(part(w.strip, control).get_visible()) << control;
  EXPECT_EQ(w.strip.get_allocated_width(), Strip::kWidth);
  EXPECT_EQ(ui_mode_from_name("none"), UiMode::None);
  EXPECT_EQ(ui_mode_from_name("full"), UiMode::Full);
}

// The display is a status bar to assistive tools, and its last child a notification that
// shows itself with each new state: told once, whatever the run of events behind it.
TEST(Strip, TellsEachStateOnceInItsStatusBar) {
  StripWindow w;
  Glib::RefPtr<Atk::Object> bar = part(w.strip, "display").get_accessible();
  ASSERT_EQ(bar->get_role(), Atk::ROLE_STATUSBAR);
  // Each change is a new notification in the status bar's last place, which shows itself (and
  // each run of events below brings one at most).
  std::vector<std::string> told;
  const auto last_child = [&] {
    return bar->get_accessible_child(bar->get_n_accessible_children() - 1);
  };
  std::vector<Glib::RefPtr<Atk::Object>> notices{last_child()};
  const auto showing = [](const Glib::RefPtr<Atk::Object>& notice) {
    return notice->get_state_set()->contains_state(Atk::STATE_SHOWING);
  };
  ASSERT_EQ(notices.back()->get_role(), Atk::ROLE_NOTIFICATION);
  EXPECT_FALSE(showing(notices.back()));
  const auto tell = [&](std::initializer_list<PlayerEvent> events) {
    w.show(events);
    testsupport::pump_pending();
    if (last_child() != notices.back()) notices.push_back(last_child());
  };
  using S = PlaybackState;
  const StationName uno{"Radio Uno"};
  tell({StateChanged{S::Connecting}, uno});
  tell({StateChanged{S::Buffering}, BufferingProgress{40}, StateChanged{S::Playing}});
  tell({TitleChanged{"Artista - Canción"}, StateChanged{S::Buffering}});
  tell({StateChanged{S::Playing}});
  // A reconnection with several tries and its countdown running out.
  tell({StateChanged{S::Reconnecting}, Reconnecting{1, 1200ms}});
  ASSERT_TRUE(pump_until([&] { return w.state_line() == "Reconectando… · Radio Uno"; }));
  tell({StateChanged{S::Connecting}, StateChanged{S::Buffering}, StateChanged{S::Reconnecting},
        Reconnecting{2, 1000ms}});
  tell({StateChanged{S::Connecting}, StateChanged{S::Buffering}, StateChanged{S::Playing}});
  tell({StateChanged{S::Failed}, Failure{FailureReason::ConnectionRefused, "refused"}});
  for (std::size_t i = 1; i < notices.size(); ++i) {
    told.push_back(notices[i]->get_name());
    EXPECT_EQ(notices[i]->get_role(), Atk::ROLE_NOTIFICATION);
    EXPECT_EQ(showing(notices[i]), i + 1 == notices.size()) << told.back();
  }
  EXPECT_EQ(notices.back()->get_index_in_parent(), bar->get_n_accessible_children() - 1);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Conectando…", "Reproduciendo · Radio Uno", "Reconectando… · Radio Uno",
                      "Reproduciendo · Radio Uno", "Conexión rechazada · Radio Uno"}));
  EXPECT_EQ(w.strip.announced(), "Conexión rechazada · Radio Uno");
}

// Through a reconnection's tries, no control tells screen readers anything anew: not its name,
// its description, nor whether it can be pressed. Nor do the volume's controls when the engine
// reports the volume they show.
TEST(Strip, ControlsSayNothingAgainWhenNothingChanged) {
  StripWindow w;
  using S = PlaybackState;
  w.show({StateChanged{S::Connecting}, StationName{"Radio Uno"}, StateChanged{S::Playing},
          VolumeChanged{50, false}, StateChanged{S::Reconnecting}, Reconnecting{1, 250ms}});
  testsupport::pump_pending();
  std::vector<std::string> changes;
  // Let go of before `changes` goes: the window, closing last, still has things to say.
  struct Watching {
    std::vector<sigc::connection> connections;
    ~Watching() {
      for (auto& c : connections)
        c.disconnect();
    }
  } watching;
  for (const char* control : {"play_pause", "stop", "mute", "volume"}) {
    Glib::RefPtr<Atk::Object> accessible = part(w.strip, control).get_accessible();
    watching.connections.push_back(
        accessible->signal_property_change().connect([&, control](AtkPropertyValues* values) {
          changes.push_back(std::string(control) + " " + values->property_name);
        }));
    watching.connections.push_back(
        accessible->signal_state_change().connect([&, control](const Glib::ustring& state, bool) {
          changes.push_back(std::string(control) + " " + state);
        }));
  }
  for (int attempt = 2; attempt < 10; ++attempt) {
    w.show({StateChanged{S::Connecting}, StateChanged{S::Buffering}, BufferingProgress{30},
            StateChanged{S::Reconnecting}, Reconnecting{attempt, 250ms}, VolumeChanged{50, false}});
    testsupport::pump_pending();
  }
  EXPECT_EQ(changes, std::vector<std::string>{});
}

// A control that goes insensitive under the keyboard focus hands it to the nearest control that
// can take it, never to no one.
TEST(Strip, FocusGoesToTheNearestControlThatCanTakeIt) {
  using S = PlaybackState;
  struct Row {
    std::vector<PlayerEvent> before;
    const char* focused;
    PlayerEvent change;
    const char* then;
  };
  const std::vector<Row> rows = {
      {{StateChanged{S::Playing}}, "stop", StateChanged{S::Stopped}, "play_pause"},
      {{StateChanged{S::Playing}}, "stop", StateChanged{S::Failed}, "play_pause"},
      {{StateChanged{S::Stopped}}, "play_pause", StateChanged{S::Connecting}, "stop"},
      {{StateChanged{S::Playing}}, "play_pause", Reconnecting{1, 1000ms}, "stop"},
      // Neither play nor stop: the mute toggle.
      {{StateChanged{S::Paused}}, "play_pause", StateChanged{S::Idle}, "mute"},
      // Nothing to move: the focused control can still be pressed.
      {{StateChanged{S::Playing}}, "stop", StateChanged{S::Paused}, "stop"},
  };
  for (const Row& row : rows) {
    StripWindow w;
    w.strip.show_event(StateChanged{S::Connecting});
    for (const PlayerEvent& e : row.before)
      w.strip.show_event(e);
    part(w.strip, row.focused).grab_focus();
    ASSERT_TRUE(part(w.strip, row.focused).is_focus()) << row.focused;
    w.strip.show_event(row.change);
    Gtk::Widget* focus = w.window.get_focus();
    EXPECT_EQ(focus ? focus->get_name() : "(none)", row.then) << "from " << row.focused;
  }
}

// On the keyboard the volume goes up with Up and Page_Up, down with Down and Page_Down, one
// step each, as on any volume control (a slider lying on its side would take them the other
// way round).
TEST(Strip, VolumeKeysGoTheRightWay) {
  StripWindow w;
  auto& volume = part<Gtk::Scale>(w.strip, "volume");
  volume.grab_focus();
  for (guint key : {GDK_KEY_Page_Up, GDK_KEY_Page_Down, GDK_KEY_Up, GDK_KEY_Down,
                    GDK_KEY_KP_Page_Up, GDK_KEY_Right, GDK_KEY_Left}) {
    press_key(w.window, key);
  }
  EXPECT_EQ(w.commands, (std::vector<std::string>{"SetVolume 60", "SetVolume 50", "SetVolume 51",
                                                  "SetVolume 50", "SetVolume 60", "SetVolume 61",
                                                  "SetVolume 60"}));
  EXPECT_EQ(volume.get_value(), 60);
}

// The display is drawn as the small dark panel it is meant to be, and the controls carry the
// theme's icons. Set SORVANTI_STRIP_SCREENSHOT to a PNG path to look at it.
TEST(Strip, LooksLikeAPlayer) {
  for (const char* icon : {"media-playback-start-symbolic", "media-playback-pause-symbolic",
                           "media-playback-stop-symbolic", "audio-volume-muted-symbolic",
                           "audio-volume-medium-symbolic"})
    EXPECT_TRUE(Gtk::IconTheme::get_default()->has_icon(icon)) << icon;

  StripWindow w;
  w.show({StateChanged{PlaybackState::Connecting}, StationName{"Radio Uno FM 98.5"},
          StateChanged{PlaybackState::Playing}, TitleChanged{"Los Cantores - Noche de ronda"}});
  const auto shot = testsupport::screenshot(w.window);
  if (const char* path = std::getenv("SORVANTI_STRIP_SCREENSHOT")) shot->save(path, "png");

  int x = 0, y = 0;
  ASSERT_TRUE(part(w.strip, "display").translate_coordinates(w.window, 4, 4, x, y));
  EXPECT_EQ(testsupport::pixel_at(shot, x, y), (testsupport::Rgb{0x16, 0x23, 0x1a}));
}

}  // namespace
}  // namespace player
