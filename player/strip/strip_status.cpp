#include "player/strip/strip_status.h"

#include <algorithm>
#include <type_traits>

namespace player {

void StripStatus::apply(const PlayerEvent& event, Clock::time_point now) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, StateChanged>) {
          change_state(e.state);
        } else if constexpr (std::is_same_v<E, BufferingProgress>) {
          buffering_percent_ = std::clamp(e.percent, 0, 100);
        } else if constexpr (std::is_same_v<E, StationName>) {
          station_ = e.name;
        } else if constexpr (std::is_same_v<E, TitleChanged>) {
          title_ = e.title;
        } else if constexpr (std::is_same_v<E, Reconnecting>) {
          change_state(PlaybackState::Reconnecting);
          retrying_ = true;
          no_output_ = e.cause == FailureReason::NoAudioOutput;
          failure_detail_ = e.detail;
          attempt_ = e.attempt;
          retry_at_ = e.delay >= std::chrono::seconds(1) ? now + e.delay : Clock::time_point{};
        } else if constexpr (std::is_same_v<E, Failure>) {
          change_state(PlaybackState::Failed);
          reason_ = e.reason;
          failure_detail_ = e.detail;
        }
        // VolumeChanged moves the controls, not the display.
      },
      event);
}

void StripStatus::change_state(PlaybackState next) {
  if (next == state_) return;
  const PlaybackState previous = state_;
  state_ = next;
  // A percentage belongs to one filling of the buffer; the next one starts from nothing.
  if (next != PlaybackState::Buffering) buffering_percent_ = -1;
  if (next != PlaybackState::Reconnecting) attempt_ = 0;
  // A retry, and a missing output, last until the station plays again; the tries in between
  // (connecting, buffering) are part of waiting for it, not news for the listener.
  if (!under_way(next) || next == PlaybackState::Playing ||
      (next == PlaybackState::Connecting && previous != PlaybackState::Reconnecting)) {
    retrying_ = false;
    no_output_ = false;
  }
  switch (next) {
    case PlaybackState::Idle:
      station_.clear();
      title_.clear();
      break;
    case PlaybackState::Connecting:
      // A start while at a station is a new one, whose server will tell its own name. A
      // reconnection goes back to the same station, and so does Play after a pause, a stop or
      // a failure: the engine tells the name only when it changes, so the one known stays.
      if (under_way(previous) && previous != PlaybackState::Reconnecting) {
        station_.clear();
        title_.clear();
      }
      break;
    case PlaybackState::Stopped:
      title_.clear();  // nothing plays, so nothing is "now playing"
      break;
    case PlaybackState::Failed:
      title_.clear();
      // The Failure event that normally follows tells why; until then the reason is unknown.
      reason_ = FailureReason::Other;
      failure_detail_.clear();
      break;
    default:
      break;
  }
}

std::string StripStatus::state_text(Clock::time_point now) const {
  if (no_output_) return std::string(failure_text(FailureReason::NoAudioOutput));
  if (retrying_ && state_ != PlaybackState::Reconnecting) return "Reconectando…";
  switch (state_) {
    case PlaybackState::Idle:
      return "Sin emisora";
    case PlaybackState::Connecting:
      return "Conectando…";
    case PlaybackState::Buffering:
      if (buffering_percent_ < 0) return "Cargando…";
      return "Cargando… " + std::to_string(buffering_percent_) + " %";
    case PlaybackState::Playing:
      return "Reproduciendo";
    case PlaybackState::Paused:
      return "En pausa";
    case PlaybackState::Stopped:
      return "Detenido";
    case PlaybackState::Reconnecting:
      if (!counting_down(now)) return "Reconectando…";
      return "Reconectando en " + seconds_to_retry(now) + " s… (intento " +
             std::to_string(attempt_) + ")";
    case PlaybackState::Failed:
      return std::string(failure_text(reason_));
  }
  return {};
}

std::string StripStatus::state_line(Clock::time_point now) const {
  std::string line = state_text(now);
  if (!station_.empty()) line += " · " + station_;
  return line;
}

std::string StripStatus::announcement() const {
  const bool on_the_way = state_ == PlaybackState::Idle ||
                          (state_ == PlaybackState::Buffering && !retrying_ && !no_output_);
  if (on_the_way) return {};
  // A start is told as soon as it begins; the station's name, which the server tells a moment
  // later, comes with the news that it plays.
  if (state_ == PlaybackState::Connecting && !retrying_ && !no_output_) return "Conectando…";
  // The end of time: no countdown is running there, so the line says only what is going on.
  return state_line(Clock::time_point::max());
}

std::string StripStatus::details(Clock::time_point now) const {
  std::string text = state_line(now);
  if (!title_.empty()) text += "\n" + title_;
  if (state_ == PlaybackState::Failed && !failure_detail_.empty()) text += "\n" + failure_detail_;
  if (no_output_ && !failure_detail_.empty()) text += "\n" + failure_detail_;
  if (no_output_ && counting_down(now)) text += "\nReintentando en " + seconds_to_retry(now) + " s";
  return text;
}

std::string StripStatus::seconds_to_retry(Clock::time_point now) const {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(retry_at_ - now).count());
}

bool StripStatus::counting_down(Clock::time_point now) const {
  return state_ == PlaybackState::Reconnecting && attempt_ > 0 && now < retry_at_;
}

bool StripStatus::can_play() const {
  return state_ == PlaybackState::Paused || state_ == PlaybackState::Stopped ||
         state_ == PlaybackState::Failed;
}

bool StripStatus::can_pause() const {
  // Not through a reconnection: its tries go through buffering several times a second, and a
  // control that comes and goes with each of them is noise to whoever has it under the focus.
  if (retrying_) return false;
  return state_ == PlaybackState::Playing || state_ == PlaybackState::Buffering;
}

bool StripStatus::can_stop() const {
  return under_way(state_) || state_ == PlaybackState::Paused;
}

bool StripStatus::offers_pause() const {
  return under_way(state_);
}

std::string_view failure_text(FailureReason reason) {
  switch (reason) {
    case FailureReason::NotFound:
      return "No se encontró la emisora";
    case FailureReason::ConnectionRefused:
      return "Conexión rechazada";
    case FailureReason::HostNotFound:
      return "No se encontró el servidor";
    case FailureReason::InvalidAddress:
      return "Dirección no válida";
    case FailureReason::TimedOut:
      return "El servidor no responde";
    case FailureReason::NotAudio:
      return "No es una emisión de audio";
    case FailureReason::UnreadableStream:
      return "La emisión no se puede leer";
    case FailureReason::NoAudioOutput:
      return "Sin salida de audio";
    case FailureReason::MissingDecoder:
      return "Formato de audio no compatible";
    case FailureReason::CertificateRejected:
      return "Certificado del servidor no válido";
    case FailureReason::ProxyRefused:
      return "El proxy rechazó la conexión";
    case FailureReason::ProxyAuthRequired:
      return "El proxy pide usuario y contraseña";
    case FailureReason::BadAnswer:
      return "Respuesta no válida del servidor";
    case FailureReason::Other:
      break;
  }
  return "No se pudo reproducir la emisión";
}

}  // namespace player
