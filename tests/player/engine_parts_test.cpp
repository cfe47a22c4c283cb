// The engine's pure parts: how GStreamer's reports become a reason, how station text is
// decoded, how long to wait before a retry.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "player/engine/cushion.h"
#include "player/engine/engine.h"
#include "player/engine/failure_reason_of.h"
#include "player/engine/reconnect_backoff.h"
#include "player/engine/tag_text.h"

namespace {

using player::AttemptClues;
using player::ErrorDomain;
using player::ErrorOrigin;
using player::ErrorReport;
using player::FailureReason;

struct ReasonCase {
  const char* what;
  ErrorReport error;
  AttemptClues clues;
  FailureReason expected;
};

// The reports as GStreamer 1.22 gives them for each kind of bad server (first error only).
TEST(FailureReasonOf, ReadsWhatGStreamerReports) {
  const ErrorReport flow_error{ErrorDomain::Stream, GST_STREAM_ERROR_FAILED,
                               ErrorOrigin::NetworkSource, "Internal data stream error.", ""};
  const ReasonCase cases[] = {
      {"404",
       {ErrorDomain::Resource, GST_RESOURCE_ERROR_NOT_FOUND, ErrorOrigin::NetworkSource,
        "File Not Found", ""},
       {404, ""},
       FailureReason::NotFound},
      {"refused port", flow_error, {0, ""}, FailureReason::ConnectionRefused},
      {"stall after headers", flow_error, {200, ""}, FailureReason::TimedOut},
      // Not followed: to file:// (or any scheme but http), or round in a loop.
      {"redirect elsewhere", flow_error, {302, ""}, FailureReason::Other},
      {"web page",
       {ErrorDomain::Core, GST_CORE_ERROR_MISSING_PLUGIN, ErrorOrigin::Elsewhere,
        "Your GStreamer installation is missing a plug-in.", ""},
       {200, "text/html"},
       FailureReason::NotAudio},
      {"audio without decoder",
       {ErrorDomain::Core, GST_CORE_ERROR_MISSING_PLUGIN, ErrorOrigin::Elsewhere, "", ""},
       {200, "audio/x-unknown"},
       FailureReason::MissingDecoder},
      {"random bytes",
       {ErrorDomain::Stream, GST_STREAM_ERROR_TYPE_NOT_FOUND, ErrorOrigin::Elsewhere,
        "Could not determine type of stream.", ""},
       {200, ""},
       FailureReason::UnreadableStream},
      {"bad frames",
       {ErrorDomain::Stream, GST_STREAM_ERROR_DECODE, ErrorOrigin::Elsewhere, "", ""},
       {200, ""},
       FailureReason::UnreadableStream},
      {"no sound server",
       {ErrorDomain::Resource, GST_RESOURCE_ERROR_OPEN_WRITE, ErrorOrigin::AudioSink,
        "Failed to connect: Connection refused", ""},
       {200, ""},
       FailureReason::NoAudioOutput},
      {"unknown host",
       {ErrorDomain::Resource, GST_RESOURCE_ERROR_OPEN_READ, ErrorOrigin::NetworkSource,
        "Could not resolve server name.", ""},
       {0, ""},
       FailureReason::HostNotFound},
      {"server error",
       {ErrorDomain::Resource, GST_RESOURCE_ERROR_OPEN_READ, ErrorOrigin::NetworkSource,
        "Internal Server Error", ""},
       {503, ""},
       FailureReason::Other},
      // What the stream reader names itself, where GStreamer's codes say only "could not open".
      {"untrusted certificate",
       {ErrorDomain::Resource, GST_RESOURCE_ERROR_OPEN_READ, ErrorOrigin::NetworkSource,
        "The server's certificate is not trusted", "", "certificate"},
       {0, ""},
       FailureReason::CertificateRejected},
      {"proxy refused",
       {ErrorDomain::Resource, GST_RESOURCE_ERROR_OPEN_READ, ErrorOrigin::NetworkSource,
        "The proxy refused the connection", "", "proxy-refused"},
       {0, ""},
       FailureReason::ProxyRefused},
      {"proxy wants credentials",
       {ErrorDomain::Resource, GST_RESOURCE_ERROR_OPEN_READ, ErrorOrigin::NetworkSource,
        "The proxy asks for credentials", "", "proxy-credentials"},
       {407, ""},
       FailureReason::ProxyAuthRequired},
      {"not an HTTP answer",
       {ErrorDomain::Resource, GST_RESOURCE_ERROR_OPEN_READ, ErrorOrigin::NetworkSource,
        "The server's answer could not be read", "", "not-http"},
       {0, ""},
       FailureReason::BadAnswer},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(player::failure_reason_of(c.error, c.clues), c.expected) << c.what;
  }
}

// Addresses no radio can be played from fail at once, before any connection, as what they are
// rather than as a server that was not found.
TEST(EngineAddress, UnusableAddressesFailAsInvalid) {
  std::optional<player::Failure> failure;
  player::Engine engine([&](const player::PlayerEvent& e) {
    if (auto* f = std::get_if<player::Failure>(&e)) failure = *f;
  });
  for (const char* address : {"http:///", "ftp://x/y", "not a url", "file:///tmp/radio.mp3",
                              "no es una dirección", "http//127.0.0.1/radio"}) {
    failure.reset();
    engine.open(address);
    EXPECT_EQ(engine.state(), player::PlaybackState::Failed) << address;
    ASSERT_TRUE(failure) << address;
    EXPECT_EQ(failure->reason, FailureReason::InvalidAddress) << address;
  }
}

// Slower until the buffer has been full, its own tempo from then on, slower again only when the
// buffer stays short, and not back and forth around full.
TEST(Cushion, SlowsWhileTheBufferGrowsAndOnlyThen) {
  constexpr double slow = player::Cushion::kSlow;
  player::Cushion cushion;
  const struct {
    int percent;
    bool filled;
    double tempo;
  } readings[] = {
      {0, false, slow}, {40, false, slow}, {100, true, 1.0}, {59, true, 1.0},
      {94, true, 1.0},  {60, true, 1.0},   {60, true, 1.0},  {60, true, slow},
      {95, true, slow}, {100, true, 1.0},  {92, true, 1.0},  {89, true, 1.0},
  };
  for (const auto& r : readings)
    EXPECT_EQ(cushion.tempo_for(r.percent, r.filled), r.tempo) << r.percent << " " << r.filled;
}

TEST(TagText, DecodesWhateverTheStationSent) {
  struct Case {
    std::string raw;
    std::string shown;
  };
  const Case cases[] = {
      {"Canci\xC3\xB3n del ni\xC3\xB1o", "Canción del niño"},  // UTF-8 as is
      {"Canci\xF3n del ni\xF1o", "Canción del niño"},          // Latin-1 bytes
      {"\x93Hola\x94 \x96 5 \x80", "“Hola” – 5 €"},            // Windows-1252 bytes
      {"\xC2\x93Hola\xC2\x94 \xC2\x80", "“Hola” €"},           // ...turned into C1 by GStreamer
      {"  Radio Uno \r\n", "Radio Uno"},                       // blanks around
      {"A\x01"
       "B",
       "AB"},                                           // control characters
      {"Artista\r\nCanción\t1", "Artista  Canción 1"},  // one line
      {std::string(301, 'x'), std::string(300, 'x') + "…"},
      {std::string(300, 'x'), std::string(300, 'x')},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(player::tag_text(c.raw), c.shown) << c.raw;
}

// Counted from the drop, not from the first try: a try that comes 3 s into a drop is still
// one of the quick ones.
TEST(ReconnectBackoff, QuickWhileTheDropIsYoungThenDoublingToTenAndStartsOver) {
  using namespace std::chrono_literals;
  using std::chrono::milliseconds;
  const auto drop = player::ReconnectBackoff::Clock::now();
  player::ReconnectBackoff backoff;
  backoff.dropped(drop);
  backoff.dropped(drop + 3s);  // the same drop, heard again
  const struct {
    std::chrono::milliseconds since_drop;
    int delay_ms;
  } tries[] = {{3s, 250},   {9750ms, 250}, {10s, 1000},  {11s, 2000},
               {13s, 4000}, {17s, 8000},   {25s, 10000}, {35s, 10000}};
  for (const auto& t : tries) {
    auto next = backoff.next(drop + t.since_drop);
    EXPECT_EQ(next.delay, milliseconds(t.delay_ms)) << t.since_drop.count();
  }
  EXPECT_EQ(backoff.attempts(), 8);

  // After a reset, the first try with no word of the drop starts the count.
  backoff.reset();
  const auto later = drop + 60s;
  EXPECT_EQ(backoff.next(later).attempt, 1);
  EXPECT_EQ(backoff.next(later + 10s).delay, milliseconds(1000));
}

}  // namespace
