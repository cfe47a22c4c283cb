#include "player/engine/playbin.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <gst/audio/streamvolume.h>

#include "player/engine/audio_output.h"
#include "player/engine/reader/register.h"
#include "player/engine/splice_silence.h"
#include "player/engine/stretcher/register.h"

namespace player {
namespace {

// playbin's GstPlayFlags: audio, software volume, network buffering; no video, no subtitles.
constexpr guint kFlagAudio = 1u << 1;
constexpr guint kFlagSoftVolume = 1u << 4;
constexpr guint kFlagBuffering = 1u << 8;

// How much sound the network buffer holds when full. Measured against a local Icecast (128 kbps
// MP3, pulsesink): a 2 s buffer that had to fill before the sound played paused again within the
// first seconds in 7 of 12 starts; below 1 s it flipped between empty and full; with 3 s, none of
// 12. The sound no longer waits for it: the engine plays as the buffer's first fill goes on and
// grows it behind the sound (see Cushion), so a station that sends no burst is heard at once too.
// A full buffer does not stay at its mark: the stream comes in lumps and goes out in frames, and
// a 3 s buffer held 2.80-2.95 s, read once a second. Half a second more keeps 3 s in hand; a
// stream server's usual burst (64 KB, 4 s at 128 kbps) still fills it at once.
constexpr gint64 kBufferDuration = 3500 * GST_MSECOND;

// How much decoded sound playsink keeps between the time stretcher and the sound output. Its own
// default, a second, is a second the engine cannot see or steer by: a station without a burst
// filled it first with the slower tempo's gain, about 35 s of it, before the network buffer grew
// at all, and a restart of the try throws it away. Kept short, the gain goes into the network
// buffer, which the engine counts and keeps, and which the reader mends drops from.
constexpr guint64 kOutputQueueTime = 200 * GST_MSECOND;

constexpr const char* kUserAgent = "Sorvanti/1.0";
// Seconds without data before the source gives up on a server; long enough for a slow
// station, short enough that a stalled one is retried soon.
constexpr guint kNetworkTimeoutSeconds = 10;

// SORVANTI_STREAM_READER=soup leaves the network end to GStreamer's own HTTP source, so a
// benchmark can set the two side by side.
bool own_reader_wanted() {
  const char* choice = std::getenv("SORVANTI_STREAM_READER");
  return !choice || std::string_view(choice) != "soup";
}

bool has_property(GstElement* element, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

}  // namespace

Playbin::Playbin() {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  if (own_reader_wanted()) reader::register_element();
  GstElement* made = gst_element_factory_make("playbin", nullptr);
  if (!made) throw std::runtime_error("GStreamer's playbin is not installed");
  playbin_.reset(GST_ELEMENT(gst_object_ref_sink(made)));
  bus_.reset(gst_element_get_bus(playbin_.get()));
  g_object_set(playbin_.get(), "flags", kFlagAudio | kFlagSoftVolume | kFlagBuffering,
               "buffer-duration", kBufferDuration, nullptr);
  // A time stretcher that keeps the pitch, for the engine to play a little slower while the
  // buffer grows. It works on a live stream as it comes, where a seek with a rate (scaletempo)
  // is refused by the source.
  stretcher::register_element();
  if (GstElement* made_stretcher = gst_element_factory_make("sorvantistretcher", "stretcher")) {
    stretcher_.reset(GST_ELEMENT(gst_object_ref_sink(made_stretcher)));
    g_object_set(playbin_.get(), "audio-filter", stretcher_.get(), nullptr);
    if (GstObjectPtr<GstPad> sink{gst_element_get_static_pad(stretcher_.get(), "sink")})
      splice_silence_ = std::make_unique<SpliceSilence>(sink.get());
  }
  g_signal_connect(playbin_.get(), "source-setup", G_CALLBACK(&Playbin::on_source_setup), this);
  g_signal_connect(playbin_.get(), "element-setup", G_CALLBACK(&Playbin::on_element_setup), this);
}

Playbin::~Playbin() {
  stop();
}

void Playbin::on_source_setup(GstElement*, GstElement* source, gpointer) {
  // Our own reader: the address is a live station, not a file. The sources that a playlist or
  // an adaptive stream makes for its entries are not set up here, and read plain files.
  if (has_property(source, "station-mode")) g_object_set(source, "station-mode", TRUE, nullptr);
  if (has_property(source, "user-agent")) {
    // Old-style servers send a web page to anything that looks like a browser ("Mozilla...")
    // and the stream to media players.
    g_object_set(source, "user-agent", kUserAgent, nullptr);
  }
  // What follows is for GStreamer's own HTTP source, kept for the SORVANTI_STREAM_READER=soup
  // comparison: ours has no such settings.
  if (has_property(source, "iradio-mode")) g_object_set(source, "iradio-mode", TRUE, nullptr);
  if (has_property(source, "timeout"))
    g_object_set(source, "timeout", kNetworkTimeoutSeconds, nullptr);
  // The source's own retry asks for a byte range, which a live server cannot give; the engine
  // restarts dropped streams itself.
  if (has_property(source, "retries")) g_object_set(source, "retries", 0, nullptr);
}

void Playbin::on_element_setup(GstElement*, GstElement* element, gpointer) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory || std::string_view(GST_OBJECT_NAME(factory)) != "queue") return;
  if (std::string_view(GST_OBJECT_NAME(element)) != "aqueue") return;
  g_object_set(element, "max-size-time", kOutputQueueTime, "max-size-buffers", 0u, "max-size-bytes",
               0u, nullptr);
}

void Playbin::drop_to(GstState state) {
  // Messages of what is being dropped must not reach the engine as news of what comes next.
  gst_bus_set_flushing(bus_.get(), TRUE);
  gst_element_set_state(playbin_.get(), state);
  gst_bus_set_flushing(bus_.get(), FALSE);
}

void Playbin::start(const std::string& uri) {
  // READY keeps the sound device open, so a switch between stations is quick. A URI change
  // only takes effect from READY.
  drop_to(GST_STATE_READY);
  g_object_set(playbin_.get(), "uri", uri.c_str(), nullptr);
  gst_element_set_state(playbin_.get(), GST_STATE_PLAYING);
}

void Playbin::hold(bool held) {
  gst_element_set_state(playbin_.get(), held ? GST_STATE_PAUSED : GST_STATE_PLAYING);
}

void Playbin::stop() {
  drop_to(GST_STATE_NULL);
}

bool Playbin::plays_into_stand_in() const {
  return audio_output::is_stand_in(playbin_.get());
}

bool Playbin::has_no_output_device() const {
  return audio_output::has_no_device(playbin_.get());
}

void Playbin::set_volume(int percent) {
  double cubic = std::clamp(percent, 0, 100) / 100.0;
  double linear = gst_stream_volume_convert_volume(GST_STREAM_VOLUME_FORMAT_CUBIC,
                                                   GST_STREAM_VOLUME_FORMAT_LINEAR, cubic);
  g_object_set(playbin_.get(), "volume", linear, nullptr);
}

void Playbin::set_muted(bool muted) {
  g_object_set(playbin_.get(), "mute", muted, nullptr);
}

void Playbin::set_tempo(double tempo) {
  if (stretcher_) g_object_set(stretcher_.get(), "tempo", static_cast<gfloat>(tempo), nullptr);
}

std::optional<gint64> Playbin::position() const {
  gint64 position = 0;
  if (!gst_element_query_position(playbin_.get(), GST_FORMAT_TIME, &position)) return std::nullopt;
  return position;
}

std::optional<int> Playbin::buffered_percent() const {
  GstQueryPtr query(gst_query_new_buffering(GST_FORMAT_TIME));
  if (!gst_element_query(playbin_.get(), query.get())) return std::nullopt;
  gint percent = 0;
  gst_query_parse_buffering_percent(query.get(), nullptr, &percent);
  return percent;
}

}  // namespace player
