// The player against hostile stream input: what a broken or malicious server could send. For
// each, the program keeps running and its main loop keeps turning, the strip shows what it
// should (the text as text, never as markup), and the next address put plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "player/component/player_component.h"
#include "player/player_identity.h"
#include "player/strip/strip.h"
#include "player/strip/strip_status.h"
#include "tests/support/gtk/find_named.h"
#include "tests/support/loop/heartbeat.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/bad_server.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/station_server.h"

namespace {

using namespace std::chrono_literals;
using player::FailureReason;
using player::PlaybackState;
using testsupport::Behaviour;
using Clock = std::chrono::steady_clock;

constexpr int kGoodTone = 440;
constexpr int kBadTone = testsupport::BadServer::tone_hz;

// What the player makes of an address.
enum class Outcome {
  Plays,                // the tone comes out
  PlaysThenReconnects,  // the tone comes out, then the stream breaks and is tried again
  Fails,                // the strip shows the failure's reason; nothing comes out
};

struct Row {
  std::string what;
  std::string url;
  Outcome outcome;
  FailureReason reason = FailureReason::Other;  // for Fails
  std::optional<std::string> title{};           // what the strip shows as now playing
};

class HostileInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    station_ = std::make_unique<testsupport::StationServer>(
        std::vector<testsupport::Mount>{{"/uno.mp3", kGoodTone, "Radio Uno"}});
    bad_ = std::make_unique<testsupport::BadServer>();
  }
  static void TearDownTestSuite() {
    station_.reset();
    bad_.reset();
  }

  void SetUp() override {
    window_.add(player_->widget());
    window_.show_all();
  }

  void put(const std::string& url) { player_->put(player::kDispIdUrl, forms::Variant(url)); }
  Gtk::Label& label(const char* name) {
    return testsupport::part<Gtk::Label>(player_->widget(), name);
  }
  std::string state_line() { return label("state_line").get_text(); }
  std::string now_playing() { return label("now_playing").get_text(); }
  PlaybackState state() {
    return dynamic_cast<player::PlayerComponent&>(*player_).engine().state();
  }

  static std::unique_ptr<testsupport::StationServer> station_;
  static std::unique_ptr<testsupport::BadServer> bad_;
  testsupport::SinkRecorder sink_;
  Gtk::Window window_;
  std::unique_ptr<forms::HostedComponent> player_ =
      player::make_player_component(player::kDefaultStateRecord, player::make_engine);
};

std::unique_ptr<testsupport::StationServer> HostileInput::station_;
std::unique_ptr<testsupport::BadServer> HostileInput::bad_;

TEST_F(HostileInput, KeepsRunningShowsItSafelyAndTheNextStationPlays) {
  const std::string long_title(4000, 'x');
  const Row rows[] = {
      // Now-playing titles: shown as the text they are, on one line.
      {"markup",
       bad_->title_url("<b>Negrita</b> & <i>co</i> &amp; <span size='99999'>"),
       Outcome::Plays,
       {},
       "<b>Negrita</b> & <i>co</i> &amp; <span size='99999'>"},
      {"control characters",
       bad_->title_url("Uno\x01\x02\x1b[31mDos\x7f\tTres"),
       Outcome::Plays,
       {},
       "Uno[31mDos Tres"},
      // Not UTF-8: read as Latin-1 (by GStreamer), as an old station means it.
      {"invalid UTF-8",
       bad_->title_url("A\xff"
                       "B\xc3(C"),
       Outcome::Plays,
       {},
       "AÿBÃ(C"},
      {"right to left",
       bad_->title_url("مرحبا بالعالم ABC"),
       Outcome::Plays,
       {},
       "مرحبا بالعالم ABC"},
      {"emoji",
       bad_->title_url("🎵 Canción 👩‍👩‍👧 🇪🇸"),
       Outcome::Plays,
       {},
       "🎵 Canción 👩‍👩‍👧 🇪🇸"},
      // 4 KB: cut by the engine to 300 characters, and ended with "…" by the strip.
      {"4 KB of text", bad_->title_url("x", 4000), Outcome::Plays, {}, std::string(300, 'x') + "…"},
      // Closing inside it: the partial block is dropped with its connection (no garbled title),
      // and the stream reader connects again at once: it plays on.
      {"metadata block cut short",
       bad_->url(Behaviour::MetadataCutShort),
       Outcome::Plays,
       {},
       "Primera"},
      // The stream reader gives up at 16 KiB of head: the server answered, but not as a server.
      {"header that never ends", bad_->url(Behaviour::EndlessHeader), Outcome::Fails,
       FailureReason::BadAnswer},
      {"redirect loop", bad_->url(Behaviour::RedirectLoop), Outcome::Fails},
      // Redirects are followed to http(s) only; the local file is never read.
      {"redirect to file://", bad_->url(Behaviour::RedirectToFile), Outcome::Fails},
      {"redirect to ftp://", bad_->url(Behaviour::RedirectToFtp), Outcome::Fails},
      {"huge Content-Length", bad_->url(Behaviour::HugeContentLength), Outcome::Plays},
      // The parser throws the garbage away as it comes: no error, the buffer never fills; the
      // engine gives the try up and starts the stream again.
      {"MP3, then garbage", bad_->url(Behaviour::Mp3ThenGarbage), Outcome::PlaysThenReconnects},
  };
  testsupport::Heartbeat loop;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    loop.restart();
    put(row.url);
    switch (row.outcome) {
      case Outcome::Plays:
        EXPECT_TRUE(sink_.wait_for_tone(kBadTone, 15s)) << state_line();
        break;
      case Outcome::PlaysThenReconnects:
        EXPECT_TRUE(sink_.wait_for_tone(kBadTone, 15s)) << state_line();
        EXPECT_TRUE(
            testsupport::pump_until([&] { return state_line().starts_with("Reconectando"); }, 30s))
            << state_line();
        break;
      case Outcome::Fails: {
        // The station before still sounds for a moment; the bad address's tone (that of the
        // local file too) must never come.
        bool sounded = false;
        EXPECT_TRUE(testsupport::pump_until(
            [&] {
              sounded = sounded || sink_.tone_present(kBadTone, 100ms) ||
                        state() == PlaybackState::Playing;
              return state() == PlaybackState::Failed;
            },
            20s));
        EXPECT_FALSE(sounded);
        EXPECT_EQ(state_line(), player::failure_text(row.reason));
        break;
      }
    }
    if (row.title) {
      EXPECT_TRUE(testsupport::pump_until([&] { return now_playing() == *row.title; }, 10s))
          << now_playing();
      Gtk::Label& shown = label("now_playing");
      EXPECT_FALSE(shown.get_use_markup());
      EXPECT_EQ(shown.get_label(), *row.title);  // as given, not parsed
      EXPECT_EQ(shown.get_ellipsize(), Pango::ELLIPSIZE_END);
      // However long the title, the strip keeps its size and the display ends it in "…".
      testsupport::pump_pending();
      EXPECT_EQ(player_->widget().get_allocated_width(), player::Strip::kWidth);
      if (row.title->size() > 100) {
        EXPECT_TRUE(shown.get_layout()->is_ellipsized());
      }
    }

    put(station_->url("/uno.mp3"));
    EXPECT_TRUE(sink_.wait_for_tone(kGoodTone, 15s)) << state_line();
    EXPECT_LT(loop.longest_gap(), 2s);
  }
}

}  // namespace
