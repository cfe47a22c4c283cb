#include "player/engine/failure_reason_of.h"

#include <gst/gst.h>

namespace player {
namespace {

bool mentions(const ErrorReport& e, const char* word) {
  return e.message.find(word) != std::string::npos || e.debug.find(word) != std::string::npos;
}

FailureReason from_network_source(const ErrorReport& e, const AttemptClues& clues) {
  if (e.cause == "certificate") return FailureReason::CertificateRejected;
  if (e.cause == "proxy-refused") return FailureReason::ProxyRefused;
  if (e.cause == "proxy-credentials") return FailureReason::ProxyAuthRequired;
  if (e.cause == "not-http") return FailureReason::BadAnswer;
  if (mentions(e, "resolve")) return FailureReason::HostNotFound;
  // The source reports "no connection" as status 0 and then only a flow error.
  if (clues.http_status == 0) return FailureReason::ConnectionRefused;
  if (mentions(e, "timed out") || mentions(e, "Timeout")) return FailureReason::TimedOut;
  // Headers came, then nothing until the source's timeout ended the flow.
  if (e.domain == ErrorDomain::Stream && e.code == GST_STREAM_ERROR_FAILED && clues.http_status > 0)
    return FailureReason::TimedOut;
  if (e.domain == ErrorDomain::Resource && e.code == GST_RESOURCE_ERROR_OPEN_READ)
    return FailureReason::ConnectionRefused;
  return FailureReason::Other;
}

FailureReason from_stream(const ErrorReport& e) {
  switch (e.code) {
    case GST_STREAM_ERROR_TYPE_NOT_FOUND:
    case GST_STREAM_ERROR_WRONG_TYPE:
    case GST_STREAM_ERROR_DECODE:
    case GST_STREAM_ERROR_DEMUX:
    case GST_STREAM_ERROR_FORMAT:
      return FailureReason::UnreadableStream;
    case GST_STREAM_ERROR_CODEC_NOT_FOUND:
      return FailureReason::MissingDecoder;
    default:
      return FailureReason::Other;
  }
}

}  // namespace

FailureReason failure_reason_of(const ErrorReport& e, const AttemptClues& clues) {
  if (e.origin == ErrorOrigin::AudioSink) return FailureReason::NoAudioOutput;
  // A web page (or anything else that is not sound) ends in "no decoder for text/html".
  if (!clues.missing_caps.empty())
    return clues.missing_caps.starts_with("audio/") ? FailureReason::MissingDecoder
                                                    : FailureReason::NotAudio;
  if (clues.http_status == 404 || clues.http_status == 410) return FailureReason::NotFound;
  if (e.domain == ErrorDomain::Resource && e.code == GST_RESOURCE_ERROR_NOT_FOUND)
    return FailureReason::NotFound;
  if (e.cause == "proxy-credentials") return FailureReason::ProxyAuthRequired;
  if (clues.http_status >= 400) return FailureReason::Other;
  // A redirect that was not followed: a loop (the reader gives up after five), or one to
  // a place that is not a web address (file://, ftp://), which is never opened. The source
  // then ends its flow as it would on a timeout, so this is settled before looking at that.
  if (clues.http_status >= 300) return FailureReason::Other;
  if (e.origin == ErrorOrigin::NetworkSource) return from_network_source(e, clues);
  if (e.domain == ErrorDomain::Core && e.code == GST_CORE_ERROR_MISSING_PLUGIN)
    return FailureReason::MissingDecoder;
  if (e.domain == ErrorDomain::Stream) return from_stream(e);
  return FailureReason::Other;
}

}  // namespace player
