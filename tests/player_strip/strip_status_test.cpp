#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/strip/strip_status.h"

namespace player {
namespace {

using namespace std::chrono_literals;
using Clock = StripStatus::Clock;

TEST(StripStatus, ReconnectionCountsDownToTheRetry) {
  StripStatus status;
  const auto t0 = Clock::now();
  status.apply(StationName{"Radio Uno"}, t0);
  status.apply(StateChanged{PlaybackState::Playing}, t0);
  status.apply(Reconnecting{2, 4000ms}, t0);

  EXPECT_EQ(status.state_line(t0), "Reconectando en 4 s… (intento 2) · Radio Uno");
  EXPECT_EQ(status.state_line(t0 + 1500ms), "Reconectando en 3 s… (intento 2) · Radio Uno");
  EXPECT_EQ(status.state_line(t0 + 3999ms), "Reconectando en 1 s… (intento 2) · Radio Uno");
  EXPECT_TRUE(status.counting_down(t0 + 3999ms));
  // Due now: the engine is on it, there is nothing left to count.
  EXPECT_EQ(status.state_line(t0 + 4s), "Reconectando… · Radio Uno");
  EXPECT_FALSE(status.counting_down(t0 + 4s));

  // The engine's own state notice does not restart or lose the countdown.
  status.apply(StateChanged{PlaybackState::Reconnecting}, t0 + 1s);
  EXPECT_EQ(status.state_line(t0 + 1s), "Reconectando en 3 s… (intento 2) · Radio Uno");

  // Once playing again, a later plain "reconnecting" has no stale attempt or delay.
  status.apply(StateChanged{PlaybackState::Playing}, t0 + 5s);
  status.apply(StateChanged{PlaybackState::Reconnecting}, t0 + 6s);
  EXPECT_EQ(status.state_line(t0 + 6s), "Reconectando… · Radio Uno");
  EXPECT_FALSE(status.counting_down(t0 + 6s));
}

// Retrying because the sound output went away: the display says so through every try, and
// forgets it once the station plays again or the listener stops.
TEST(StripStatus, LostSoundOutputShowsUntilItPlaysAgain) {
  StripStatus status;
  const auto t0 = Clock::now();
  status.apply(StationName{"Radio Uno"}, t0);
  status.apply(StateChanged{PlaybackState::Playing}, t0);
  status.apply(Reconnecting{1, 1000ms, FailureReason::NoAudioOutput, "Entity killed"}, t0);
  EXPECT_EQ(status.state_line(t0), "Sin salida de audio · Radio Uno");
  EXPECT_EQ(status.details(t0),
            "Sin salida de audio · Radio Uno\nEntity killed\nReintentando en 1 s");
  for (PlaybackState trying : {PlaybackState::Connecting, PlaybackState::Buffering})
    status.apply(StateChanged{trying}, t0 + 1s);
  EXPECT_EQ(status.state_line(t0 + 1s), "Sin salida de audio · Radio Uno");
  status.apply(StateChanged{PlaybackState::Playing}, t0 + 2s);
  EXPECT_EQ(status.state_line(t0 + 2s), "Reproduciendo · Radio Uno");

  status.apply(Reconnecting{1, 1000ms, FailureReason::NoAudioOutput}, t0 + 3s);
  status.apply(StateChanged{PlaybackState::Stopped}, t0 + 3s);
  EXPECT_EQ(status.state_line(t0 + 3s), "Detenido · Radio Uno");
  // A station that drops is "reconnecting", whatever came before.
  status.apply(StateChanged{PlaybackState::Playing}, t0 + 4s);
  status.apply(Reconnecting{1, 1000ms, FailureReason::UnreadableStream}, t0 + 4s);
  EXPECT_EQ(status.state_line(t0 + 4s), "Reconectando en 1 s… (intento 1) · Radio Uno");
}

// What the listener may do in each state: play only with something to play again, pause
// only while sound comes or is about to, stop whenever something runs.
TEST(StripStatus, ActionsFollowTheState) {
  struct Row {
    PlaybackState state;
    bool offers_pause, can_play, can_pause, can_stop;
  };
  const std::vector<Row> rows = {
      {PlaybackState::Idle, false, false, false, false},
      {PlaybackState::Connecting, true, false, false, true},
      {PlaybackState::Buffering, true, false, true, true},
      {PlaybackState::Playing, true, false, true, true},
      {PlaybackState::Paused, false, true, false, true},
      {PlaybackState::Stopped, false, true, false, false},
      {PlaybackState::Reconnecting, true, false, false, true},
      {PlaybackState::Failed, false, true, false, false},
  };
  for (const Row& row : rows) {
    StripStatus status;
    status.apply(StateChanged{PlaybackState::Connecting});
    status.apply(StateChanged{row.state});
    SCOPED_TRACE(status.state_line());
    EXPECT_EQ(status.offers_pause(), row.offers_pause);
    EXPECT_EQ(status.can_play(), row.can_play);
    EXPECT_EQ(status.can_pause(), row.can_pause);
    EXPECT_EQ(status.can_stop(), row.can_stop);
  }
}

// What a screen reader is told after each run of events: the state as the line says it, but
// with no countdown, and nothing (the last thing told holds) while on the way to a station.
TEST(StripStatus, AnnouncementTellsTheStateWithoutTheCountdown) {
  using S = PlaybackState;
  const StateChanged connecting{S::Connecting}, buffering{S::Buffering}, playing{S::Playing};
  const StationName uno{"Radio Uno"};
  struct Row {
    std::vector<PlayerEvent> events;
    std::string announcement;
  };
  const std::vector<Row> rows = {
      {{}, ""},
      {{StateChanged{S::Idle}}, ""},
      // The name the server tells while connecting waits for the news that it plays.
      {{connecting, uno}, "Conectando…"},
      {{connecting, uno, buffering, BufferingProgress{45}}, ""},
      {{connecting, uno, buffering, playing, TitleChanged{"Artista - Canción"}},
       "Reproduciendo · Radio Uno"},
      {{connecting, uno, playing, StateChanged{S::Paused}}, "En pausa · Radio Uno"},
      {{connecting, uno, playing, StateChanged{S::Stopped}}, "Detenido · Radio Uno"},
      // Play again after a pause or a stop: the same station, whose name the engine does not
      // tell again.
      {{connecting, uno, playing, StateChanged{S::Paused}, connecting, playing},
       "Reproduciendo · Radio Uno"},
      {{connecting, uno, playing, StateChanged{S::Stopped}, connecting, buffering, playing},
       "Reproduciendo · Radio Uno"},
      // A reconnection is told the same through every try and every second of it.
      {{connecting, uno, playing, Reconnecting{3, 8000ms}}, "Reconectando… · Radio Uno"},
      {{connecting, uno, playing, Reconnecting{1, 1000ms}, connecting, buffering},
       "Reconectando… · Radio Uno"},
      {{connecting, uno, playing, Reconnecting{1, 1000ms, FailureReason::NoAudioOutput},
        connecting},
       "Sin salida de audio · Radio Uno"},
      {{connecting, uno, playing, Reconnecting{1, 1000ms}, connecting, buffering, playing},
       "Reproduciendo · Radio Uno"},
      // A failure with its reason in full, whichever of its two events comes first.
      {{connecting, StateChanged{S::Failed}, Failure{FailureReason::ConnectionRefused, "x"}},
       "Conexión rechazada"},
      {{connecting, uno, playing, Failure{FailureReason::CertificateRejected, ""},
        StateChanged{S::Failed}},
       "Certificado del servidor no válido · Radio Uno"},
      {{connecting, Failure{FailureReason::ProxyAuthRequired, ""}},
       "El proxy pide usuario y contraseña"},
  };
  for (const Row& row : rows) {
    StripStatus status;
    for (const PlayerEvent& e : row.events)
      status.apply(e);
    EXPECT_EQ(status.announcement(), row.announcement) << "line: " << status.state_line();
  }
}

// Pause is not offered through a reconnection, though its tries pass through buffering: a
// control that comes and goes several times a second is noise under the focus.
TEST(StripStatus, NoPauseThroughAReconnection) {
  StripStatus status;
  status.apply(StateChanged{PlaybackState::Playing});
  ASSERT_TRUE(status.can_pause());
  status.apply(Reconnecting{1, 1000ms});
  for (PlaybackState trying :
       {PlaybackState::Connecting, PlaybackState::Buffering, PlaybackState::Reconnecting,
        PlaybackState::Connecting, PlaybackState::Buffering}) {
    status.apply(StateChanged{trying});
    EXPECT_FALSE(status.can_pause()) << status.state_line();
    EXPECT_TRUE(status.can_stop());
  }
  status.apply(StateChanged{PlaybackState::Playing});
  EXPECT_TRUE(status.can_pause());
}

TEST(StripStatus, DetailsCarryTheWholeTitleAndTheFailureDetail) {
  StripStatus status;
  status.apply(StateChanged{PlaybackState::Connecting});
  status.apply(StationName{"Radio Uno"});
  status.apply(StateChanged{PlaybackState::Playing});
  status.apply(TitleChanged{"Artista - Canción"});
  EXPECT_EQ(status.details(), "Reproduciendo · Radio Uno\nArtista - Canción");

  status.apply(Failure{FailureReason::NotFound, "Servidor: 404 Not Found"});
  EXPECT_EQ(status.details(), "No se encontró la emisora · Radio Uno\nServidor: 404 Not Found");
}

}  // namespace
}  // namespace player
