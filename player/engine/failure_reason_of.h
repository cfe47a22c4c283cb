#pragma once

#include <string>

#include "player/player_event.h"

// What went wrong, worked out from what GStreamer reports. GStreamer's own error codes are
// vague for network failures (a refused port is only "Internal data stream error"), so the
// HTTP source's status message and any missing-plugin notice of the same attempt count too.
namespace player {

enum class ErrorDomain { Core, Library, Resource, Stream, Other };

enum class ErrorOrigin {
  NetworkSource,  // the HTTP source element
  AudioSink,      // the audio output
  Elsewhere,      // demuxers, decoders, type finding, the bins
};

struct ErrorReport {
  ErrorDomain domain = ErrorDomain::Other;
  int code = 0;  // GStreamer's code within the domain (GstResourceError, GstStreamError ...)
  ErrorOrigin origin = ErrorOrigin::Elsewhere;
  std::string message;  // GStreamer's text
  std::string debug;    // GStreamer's debug text
  // What the stream reader names as the cause where GStreamer's codes cannot ("certificate",
  // "proxy-refused", "proxy-credentials", "not-http"); empty otherwise.
  std::string cause = {};
};

// What the attempt saw before its first error.
struct AttemptClues {
  int http_status = -1;          // -1: no answer seen; 0: no connection; else the HTTP status
  std::string missing_caps;      // the media type a missing plugin would decode ("text/html")
  bool answer_complete = false;  // the reader read a finite answer to its end
};

FailureReason failure_reason_of(const ErrorReport& error, const AttemptClues& clues);

}  // namespace player
