// Network drops a listener should not hear: a real Icecast tone station behind a relay of the
// test's own that resets, stalls or cuts the connection, or the server itself killed and
// started again. The engine plays through the relay into the test sound server's null sink,
// where the silence is measured. Meanwhile the stream reader element on its own, beside a
// second plain listener on the same mount, shows that what it hands on is the station's byte
// stream without a repeat or a hole.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/engine/engine.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/plain_listener.h"
#include "tests/support/servers/sink_recorder.h"
#include "tests/support/servers/station_server.h"
#include "tests/support/servers/tcp_proxy.h"

namespace {

using namespace std::chrono_literals;
using player::PlaybackState;

// A tone whose samples never repeat within the reader's history: 44100 / gcd(44100, 557) is a
// second, and with MP3's 1152-sample frames the encoded bytes repeat only after 32 s. A tone like
// 550 Hz repeats its bytes every 2.56 s, and no splice can tell one period from the next.
constexpr int kTone = 557;
constexpr const char* kMount = "/gota.mp3";
constexpr int kBytesPerSecond = 128'000 / 8;  // the station's MP3 is 128 kbps CBR
// A restarted station's new encoder begins its stream with this much silence: the MP3 encoder's
// and decoder's delay, 1105 samples at 44.1 kHz. It is in the station's sound (any listener
// joining then hears it), not a gap the player leaves.
constexpr auto kNewEncoderLeadIn = std::chrono::milliseconds(30);

enum class Fault { ResetAll, Stall, Outage, ServerRestart };

struct Drop {
  const char* name;
  Fault fault;
  std::chrono::milliseconds length;
  // Shorter than the engine's buffer (3.5 s): the listener hears nothing of it.
  bool hidden;
  // The same byte stream goes on afterwards (the same server), so it must splice exactly.
  bool same_stream;
};

std::ostream& operator<<(std::ostream& out, const Drop& drop) {
  return out << drop.name;
}

struct ObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};

// The stream reader element alone, reading a station as the engine has it:
// `sorvantisrc location=URL station-mode=true ! fakesink`, keeping every byte it hands downstream.
class ReaderAlone {
 public:
  explicit ReaderAlone(const std::string& url) {
    GstElement* source = gst_element_factory_make("sorvantisrc", nullptr);
    if (source == nullptr) return;  // not registered: available() says so
    pipeline_.reset(gst_pipeline_new("reader-alone"));
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(source, "location", url.c_str(), "station-mode", TRUE, nullptr);
    g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(sink, "handoff", G_CALLBACK(&ReaderAlone::on_handoff), this);
    gst_bin_add_many(GST_BIN(pipeline_.get()), source, sink, nullptr);
    gst_element_link(source, sink);
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
  }
  ~ReaderAlone() { stop(); }

  bool available() const { return pipeline_ != nullptr; }
  void stop() {
    if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  }
  std::string bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return bytes_.size();
  }
  // The first error the pipeline posted, if any.
  std::optional<std::string> error() const {
    if (!pipeline_) return std::nullopt;
    std::unique_ptr<GstBus, ObjectUnref> bus(gst_element_get_bus(pipeline_.get()));
    GstMessage* message = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR);
    if (message == nullptr) return std::nullopt;
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::string text = error ? error->message : "?";
    if (error) g_error_free(error);
    gst_message_unref(message);
    return text;
  }

 private:
  // In the element's streaming thread.
  static void on_handoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    auto* self = static_cast<ReaderAlone*>(data);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    std::lock_guard lock(self->mutex_);
    self->bytes_.append(reinterpret_cast<const char*>(map.data), map.size);
    gst_buffer_unmap(buffer, &map);
  }

  std::unique_ptr<GstElement, ObjectUnref> pipeline_;
  mutable std::mutex mutex_;
  std::string bytes_;
};

// Empty if `part` is one unbroken stretch of `whole`; else what is wrong, in bytes and seconds
// of sound.
std::string unbroken_stretch(const std::string& part, const std::string& whole) {
  constexpr std::size_t probe = 4096;
  if (part.size() < probe)
    return "the reader handed on only " + std::to_string(part.size()) + " bytes";
  const auto at = std::search(whole.begin(), whole.end(),
                              std::boyer_moore_searcher(part.begin(), part.begin() + probe));
  if (at == whole.end()) return "its first bytes are not in the second listener's stream";
  const std::size_t start = static_cast<std::size_t>(at - whole.begin());
  if (whole.size() - start < part.size())
    return "the second listener has " + std::to_string(whole.size() - start) +
           " bytes from there, the reader " + std::to_string(part.size());
  const auto [mismatch, unused] =
      std::mismatch(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(start));
  if (mismatch == part.end()) return {};
  const auto offset = static_cast<std::size_t>(mismatch - part.begin());
  auto seconds = [](std::ptrdiff_t bytes) {
    return std::to_string(double(bytes) / kBytesPerSecond);
  };
  std::string what = "it departs from the station's stream after " + std::to_string(offset) +
                     " bytes (" + seconds(static_cast<std::ptrdiff_t>(offset)) + " s of sound)";
  // Where what follows is in the station's stream says whether bytes came twice or went missing.
  if (part.size() - offset >= probe) {
    const auto rest = part.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto again =
        std::search(whole.begin(), whole.end(), std::boyer_moore_searcher(rest, rest + probe));
    if (again != whole.end()) {
      const auto jump = (again - whole.begin()) - static_cast<std::ptrdiff_t>(start + offset);
      what += jump > 0 ? ", skipping " : ", repeating ";
      what += std::to_string(std::abs(jump)) + " bytes (" + seconds(std::abs(jump)) + " s)";
    } else {
      what += ", and goes on with bytes the station never sent";
    }
  }
  return what;
}

class StreamDrop : public ::testing::TestWithParam<Drop> {
 protected:
  static void SetUpTestSuite() {
    station_ = std::make_unique<testsupport::StationServer>(
        std::vector<testsupport::Mount>{{kMount, kTone, "Radio Gota"}});
  }
  static void TearDownTestSuite() { station_.reset(); }

  // Runs the main loop until `span` more has been recorded at the sink.
  void listen_for(std::chrono::milliseconds span) {
    const auto until = sink_.recorded() + span;
    testsupport::pump_until([&] { return sink_.recorded() >= until; }, span + 10s);
  }

  void make_fault(const Drop& drop) {
    switch (drop.fault) {
      case Fault::ResetAll:
        proxy_->reset_all();
        break;
      case Fault::Stall:
        proxy_->stall(drop.length);
        break;
      case Fault::Outage:
        proxy_->outage(drop.length);
        break;
      case Fault::ServerRestart: {
        station_->stop();
        const auto back = std::chrono::steady_clock::now() + drop.length;
        testsupport::pump_until([&] { return std::chrono::steady_clock::now() >= back; },
                                drop.length + 1s);
        // Icecast and its source take a while to come up; the main loop (and with it the
        // sink's recording) keeps turning meanwhile.
        station_->begin_start();
        testsupport::pump_until([&] { return station_->on_air(); }, 30s);
        RecordProperty("server_down_ms",
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - back + drop.length)
                                            .count()));
        break;
      }
    }
  }

  bool saw_state(PlaybackState state) const {
    for (const auto& e : events_)
      if (auto* s = std::get_if<player::StateChanged>(&e); s && s->state == state) return true;
    return false;
  }

  static std::unique_ptr<testsupport::StationServer> station_;
  std::unique_ptr<testsupport::TcpProxy> proxy_ =
      std::make_unique<testsupport::TcpProxy>(station_->port());
  std::vector<player::PlayerEvent> events_;
  player::Engine engine_{[this](const player::PlayerEvent& e) { events_.push_back(e); }};
  testsupport::SinkRecorder sink_;
};

std::unique_ptr<testsupport::StationServer> StreamDrop::station_;

TEST_P(StreamDrop, IsNotHeardWhenTheBufferCoversIt) {
  const Drop& drop = GetParam();
  // The engine registers the reader element when it makes its pipeline.
  engine_.prepare();
  std::optional<testsupport::PlainListener> second;
  std::optional<ReaderAlone> reader;
  if (drop.same_stream) {
    second.emplace(station_->port(), kMount);
    reader.emplace(proxy_->url(kMount));
    EXPECT_TRUE(reader->available()) << "no element named sorvantisrc is registered";
  }

  engine_.open(proxy_->url(kMount));
  ASSERT_TRUE(sink_.wait_for_tone(kTone, 15s));
  // Played long enough for the buffer to be full, as it is when a listener meets a drop.
  listen_for(4s);
  ASSERT_TRUE(sink_.tone_present(kTone, 1s));
  events_.clear();

  const auto before = sink_.recorded();
  make_fault(drop);
  if (drop.hidden) {
    // Longer than the buffer lasts, so that a refill that never came would show as silence.
    listen_for(drop.length + 6s);
    EXPECT_LE(sink_.longest_silence_since(before), drop.same_stream ? 0ms : kNewEncoderLeadIn);
    EXPECT_FALSE(saw_state(PlaybackState::Reconnecting)) << "the listener heard nothing amiss";
  } else {
    EXPECT_TRUE(testsupport::pump_until(
        [&] { return sink_.recorded() > before + drop.length && sink_.tone_present(kTone, 1s); },
        drop.length + 25s))
        << "the sound did not come back by itself";
    EXPECT_TRUE(saw_state(PlaybackState::Reconnecting)) << "the listener was not told";
    RecordProperty("longest_silence_ms",
                   static_cast<int>(sink_.longest_silence_since(before).count()));
  }
  EXPECT_TRUE(sink_.tone_present(kTone, 1s));
  EXPECT_EQ(engine_.state(), PlaybackState::Playing);

  if (reader && reader->available()) {
    // Read before the stop: a pipeline set to NULL flushes its bus.
    EXPECT_EQ(reader->error(), std::nullopt);
    reader->stop();
    // The second listener is ahead or level; give it a moment more of the stream to be sure.
    const auto enough = reader->size() + 2 * kBytesPerSecond;
    testsupport::pump_until([&] { return second->body_size() >= enough; }, 10s);
    EXPECT_EQ(unbroken_stretch(reader->bytes(), second->body()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drops, StreamDrop,
    ::testing::Values(Drop{"EveryConnectionReset", Fault::ResetAll, 0ms, true, true},
                      Drop{"StallOfTwoSeconds", Fault::Stall, 2s, true, true},
                      Drop{"OutageOfSixSeconds", Fault::Outage, 6s, false, false},
                      Drop{"ServerKilledAndBackAfterOneSecond", Fault::ServerRestart, 1s, true,
                           false}),
    [](const ::testing::TestParamInfo<Drop>& row) { return std::string(row.param.name); });

// A drop the reader mended is over: one that comes long after it and outlasts the buffer is
// young again, tried at once rather than on a back-off left over from the first.
TEST_F(StreamDrop, ALaterDropIsTriedAsQuicklyAsTheFirst) {
  engine_.open(proxy_->url(kMount));
  ASSERT_TRUE(sink_.wait_for_tone(kTone, 15s));
  listen_for(4s);
  proxy_->reset_all();
  listen_for(11s);  // past the time a drop's quick tries last
  ASSERT_TRUE(sink_.tone_present(kTone, 1s));
  EXPECT_FALSE(saw_state(PlaybackState::Reconnecting));

  // Longer than the buffer and what the socket still holds.
  proxy_->outage(10s);
  auto first_try = [&]() -> const player::Reconnecting* {
    for (const auto& e : events_)
      if (auto* r = std::get_if<player::Reconnecting>(&e)) return r;
    return nullptr;
  };
  ASSERT_TRUE(testsupport::pump_until([&] { return first_try() != nullptr; }, 20s));
  EXPECT_EQ(first_try()->delay, std::chrono::milliseconds(250));
}

}  // namespace
