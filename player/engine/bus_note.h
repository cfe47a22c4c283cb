#pragma once

#include <optional>
#include <string>
#include <variant>

#include <gst/gst.h>

#include "player/engine/failure_reason_of.h"

// The bus messages the engine acts on, read out of GStreamer's structures into plain values.
namespace player::bus {

struct Error {
  ErrorReport report;
};
// Only warnings from the audio output are read, and they are no failure by themselves: most
// are harmless (a resync, late buffers dropped), but with no sound server the automatic
// output falls back to a silent stand-in and says so only in a warning.
struct AudioOutputWarning {
  ErrorReport report;
};
struct Buffering {
  int percent;
};
struct PipelineState {
  GstState state;  // the pipeline's own new state (children's changes are not reported)
};
struct Tags {
  std::optional<std::string> station;  // "organization": what Icecast makes of icy-name
  std::optional<std::string> title;    // ICY StreamTitle, or the stream's own title tag
};
struct HttpAnswer {
  int status;                // 0 when no connection was made
  std::string station_name;  // the icy-name header, if any
};
struct MissingPlugin {
  std::string caps;  // the media type nobody can decode, "text/html"
};
struct EndOfStream {};
// The stream reader's connection broke while sound was still buffered (lost), or brings sound
// again (back). The reader is already trying again; the listener hears nothing of it unless
// the buffer runs out first.
struct ReaderConnection {
  bool lost;
};
// The stream reader read the whole of a finite answer (its announced length, its last chunk): the
// end of stream that follows is the end of what there was to play, not a drop.
struct AnswerComplete {};

using Note = std::variant<std::monostate, Error, AudioOutputWarning, Buffering, PipelineState, Tags,
                          HttpAnswer, MissingPlugin, EndOfStream, ReaderConnection, AnswerComplete>;

// Reads one message of `pipeline`'s bus. Text is already fit to show (see tag_text).
Note read(GstMessage* message, GstElement* pipeline);

}  // namespace player::bus
