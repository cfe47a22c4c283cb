// The silence a decoder gives where a station's sound goes on after a discontinuity is let out;
// the station's own silence, and what a stream starts with, are left alone. Real buffers through
// a real pad: an appsrc into an appsink, the probe on the sink's pad.
#include "player/engine/splice_silence.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "player/engine/gst_handles.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * static_cast<int>(sizeof(float));

// A buffer of `ms` milliseconds whose first `zero_ms` are zeros and the rest a sound that never is.
struct Piece {
  int ms;
  int zero_ms;
  bool discont = false;
};

// What reaches the sink: its length, the zeros at the front of its buffers, when each starts.
struct Heard {
  int ms = 0;
  int zero_ms = 0;
  std::vector<GstClockTime> starts;
};

int frames_in(int ms) {
  return kRate * ms / 1000;
}

GstBuffer* buffer_of(const Piece& piece, GstClockTime at) {
  std::vector<float> samples(static_cast<size_t>(frames_in(piece.ms) * kChannels), 0.25f);
  std::fill_n(samples.begin(), frames_in(piece.zero_ms) * kChannels, 0.0f);
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, samples.size() * sizeof(float), nullptr);
  gst_buffer_fill(buffer, 0, samples.data(), samples.size() * sizeof(float));
  GST_BUFFER_PTS(buffer) = at;
  GST_BUFFER_DURATION(buffer) = piece.ms * GST_MSECOND;
  if (piece.discont) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
  return buffer;
}

void take(GstSample* sample, Heard& heard) {
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  gst_buffer_map(buffer, &map, GST_MAP_READ);
  const auto* data = reinterpret_cast<const float*>(map.data);
  const int frames = static_cast<int>(map.size) / kBytesPerFrame;
  int zeros = 0;
  while (zeros < frames && data[zeros * kChannels] == 0.0f)
    ++zeros;
  heard.ms += frames * 1000 / kRate;
  heard.zero_ms += zeros * 1000 / kRate;
  heard.starts.push_back(GST_BUFFER_PTS(buffer));
  gst_buffer_unmap(buffer, &map);
}

Heard play(const std::vector<Piece>& pieces) {
  player::GstElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_parse_launch(
      "appsrc name=src format=time caps=audio/x-raw,format=F32LE,layout=interleaved,"
      "rate=48000,channels=2 ! appsink name=sink sync=false",
      nullptr))));
  player::GstElementPtr src(gst_bin_get_by_name(GST_BIN(pipeline.get()), "src"));
  player::GstElementPtr sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
  player::GstObjectPtr<GstPad> pad(gst_element_get_static_pad(sink.get(), "sink"));
  player::SpliceSilence silence(pad.get());
  gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
  GstClockTime at = 0;
  for (const Piece& piece : pieces) {
    player::GstBufferPtr buffer(buffer_of(piece, at));
    GstFlowReturn pushed = GST_FLOW_OK;
    g_signal_emit_by_name(src.get(), "push-buffer", buffer.get(), &pushed);
    at += piece.ms * GST_MSECOND;
  }
  GstFlowReturn ended = GST_FLOW_OK;
  g_signal_emit_by_name(src.get(), "end-of-stream", &ended);
  Heard heard;
  for (;;) {
    GstSample* pulled = nullptr;
    g_signal_emit_by_name(sink.get(), "pull-sample", &pulled);
    const std::unique_ptr<GstSample, decltype(&gst_sample_unref)> sample(pulled, gst_sample_unref);
    if (!sample) break;
    take(sample.get(), heard);
  }
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  return heard;
}

struct Case {
  std::string name;
  std::vector<Piece> pieces;
  int heard_ms;  // what reaches the sink
  int zero_ms;   // of it, zeros at the front of a buffer
};

TEST(SpliceSilence, LetsOutOnlyTheSilenceWhereASoundGoesOnAfterADiscontinuity) {
  gst_init(nullptr, nullptr);
  const std::vector<Case> cases = {
      {"the decoder's silence after a splice, two whole buffers",
       {{100, 0}, {26, 26, true}, {26, 26}, {100, 0}},
       200,
       0},
      {"the splice's silence ends inside a buffer", {{100, 0}, {100, 30, true}}, 170, 0},
      {"a stream that starts silent keeps its silence", {{50, 50, true}, {100, 0}}, 150, 50},
      // Only the first 60 ms go: another 80 would be more than any decoder's restart.
      {"a station's own long silence after a splice is kept from where it is too long",
       {{100, 0}, {60, 60, true}, {80, 80}, {100, 0}},
       280,
       80},
      {"silence with no discontinuity is the station's", {{100, 0}, {40, 40}, {100, 0}}, 240, 40},
  };
  for (const Case& c : cases) {
    Heard heard = play(c.pieces);
    EXPECT_EQ(heard.ms, c.heard_ms) << c.name;
    EXPECT_EQ(heard.zero_ms, c.zero_ms) << c.name;
  }
}

// Where a buffer is cut, what is passed on is timed where its sound lies.
TEST(SpliceSilence, ACutBufferIsTimedWhereItsSoundLies) {
  gst_init(nullptr, nullptr);
  Heard heard = play({{100, 0}, {100, 30, true}});
  ASSERT_EQ(heard.starts.size(), 2u);
  EXPECT_EQ(heard.starts[1], 130 * GST_MSECOND);
}

}  // namespace
