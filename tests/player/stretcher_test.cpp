// The engine's time stretcher alone, in GStreamer's own test harness: pure tones in (the worst
// case for a time stretcher: every join that misses shows), what comes out measured as the
// benchmark measures a station's tone.
#include <gst/audio/audio.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "player/engine/gst_handles.h"
#include "player/engine/stretcher/register.h"
#include "tests/player/tone_figures.h"

namespace {

using player::GstBufferPtr;
using player::GstEventPtr;

constexpr int kRate = 44100;
constexpr std::size_t kChunk = 1024;  // frames a buffer, as a decoder gives them
constexpr float kSlow = 0.97f;        // the engine's slow tempo

struct HarnessTeardown {
  void operator()(GstHarness* harness) const { gst_harness_teardown(harness); }
};

// What came out, one channel of it, and whether the buffers' times ran on without a gap or an
// overlap.
struct Output {
  std::vector<float> first_channel;
  std::size_t frames = 0;
  GstClockTime first_pts = GST_CLOCK_TIME_NONE;
  bool first_discont = false;
  bool continuous = true;
  GstClockTime end = GST_CLOCK_TIME_NONE;

  std::vector<float> slice(double from_seconds, double seconds) const {
    const auto from = first_channel.begin() + static_cast<long>(from_seconds * kRate);
    return {from, from + static_cast<long>(seconds * kRate)};
  }
};

class Stretcher {
 public:
  Stretcher(float tempo, int channels) : channels_(channels) {
    gst_init(nullptr, nullptr);
    player::stretcher::register_element();
    harness_.reset(gst_harness_new("sorvantistretcher"));
    const std::string caps = "audio/x-raw,format=" GST_AUDIO_NE(F32) ",layout=interleaved,rate=" +
                             std::to_string(kRate) + ",channels=" + std::to_string(channels);
    gst_harness_set_src_caps_str(harness_.get(), caps.c_str());
    set_tempo(tempo);
  }

  void set_tempo(float tempo) { g_object_set(harness_->element, "tempo", tempo, nullptr); }

  // `seconds` of a pure tone in every channel, the times running on from the last start.
  void push_tone(double hz, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t done = 0; done < frames; done += kChunk) {
      const std::size_t count = std::min(kChunk, frames - done);
      std::vector<float> samples(count * channels_);
      for (std::size_t i = 0; i < count; ++i) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(phase_frame_ + i);
        for (int c = 0; c < channels_; ++c)
          samples[i * channels_ + c] = static_cast<float>(0.5 * std::sin(phase / kRate));
      }
      GstBuffer* buffer = gst_buffer_new_memdup(samples.data(), samples.size() * sizeof(float));
      GST_BUFFER_PTS(buffer) = gst_util_uint64_scale_int(pushed_, GST_SECOND, kRate);
      GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale_int(count, GST_SECOND, kRate);
      ASSERT_EQ(gst_harness_push(harness_.get(), buffer), GST_FLOW_OK);
      pushed_ += count;
      phase_frame_ += count;
    }
  }

  // The stream goes on from the start, as after a flushing seek or in a new stream.
  void start_over(GstEvent* first) {
    gst_harness_push_event(harness_.get(), first);
    if (GST_EVENT_TYPE(first) == GST_EVENT_FLUSH_START)
      gst_harness_push_event(harness_.get(), gst_event_new_flush_stop(TRUE));
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    gst_harness_push_event(harness_.get(), gst_event_new_segment(&segment));
    pushed_ = 0;
  }

  void end() { gst_harness_push_event(harness_.get(), gst_event_new_eos()); }

  bool ended() {
    while (GstEventPtr event{gst_harness_try_pull_event(harness_.get())})
      if (GST_EVENT_TYPE(event.get()) == GST_EVENT_EOS) return true;
    return false;
  }

  GstClockTime latency() { return gst_harness_query_latency(harness_.get()); }
  void set_upstream_latency(GstClockTime latency) {
    gst_harness_set_upstream_latency(harness_.get(), latency);
  }

  // Everything given out since the last take.
  Output take() {
    Output out;
    while (GstBufferPtr buffer{gst_harness_try_pull(harness_.get())}) {
      GstBuffer* b = buffer.get();
      if (out.first_pts == GST_CLOCK_TIME_NONE) {
        out.first_pts = GST_BUFFER_PTS(b);
        out.first_discont = GST_BUFFER_FLAG_IS_SET(b, GST_BUFFER_FLAG_DISCONT);
      } else if (GST_BUFFER_PTS(b) != out.end) {
        out.continuous = false;
      }
      out.end = GST_BUFFER_PTS(b) + GST_BUFFER_DURATION(b);
      GstMapInfo map;
      if (!gst_buffer_map(b, &map, GST_MAP_READ)) continue;
      const auto* samples = reinterpret_cast<const float*>(map.data);
      const std::size_t frames = map.size / sizeof(float) / channels_;
      for (std::size_t i = 0; i < frames; ++i)
        out.first_channel.push_back(samples[i * channels_]);
      out.frames += frames;
      gst_buffer_unmap(b, &map);
    }
    return out;
  }

 private:
  std::unique_ptr<GstHarness, HarnessTeardown> harness_;
  int channels_;
  std::size_t pushed_ = 0;       // frames since the stream's start, for their times
  std::size_t phase_frame_ = 0;  // frames of tone so far, so that a tone runs on across calls
};

// The time of a whole number of frames, as the element reckons it.
GstClockTime time_of(std::size_t frames) {
  return gst_util_uint64_scale_int(frames, GST_SECOND, kRate);
}

struct ToneCase {
  double hz;
  int channels;
};

class SlowTone : public ::testing::TestWithParam<ToneCase> {};

// Four seconds of tone at the slow tempo: a thirty-third longer, its times unbroken, its pitch
// kept and its distortion under the benchmark's -45 dB.
TEST_P(SlowTone, IsLongerWithItsPitchKeptAndClean) {
  const auto [hz, channels] = GetParam();
  Stretcher stretcher(kSlow, channels);
  stretcher.push_tone(hz, 4.0);
  stretcher.end();
  const Output out = stretcher.take();
  ASSERT_TRUE(stretcher.ended());

  EXPECT_NEAR(static_cast<double>(out.frames), 4.0 * kRate / kSlow, 2.0);
  EXPECT_EQ(out.first_pts, 0u);
  EXPECT_TRUE(out.first_discont);
  EXPECT_TRUE(out.continuous);
  EXPECT_EQ(out.end, time_of(out.frames));

  const auto figures = testsupport::tone_figures(out.slice(0.5, 3.0), kRate);
  EXPECT_NEAR(figures.frequency, hz, hz * 0.002);
  EXPECT_LE(figures.thd_n_db, -45.0);
}

INSTANTIATE_TEST_SUITE_P(Tones, SlowTone,
                         ::testing::Values(ToneCase{440, 1}, ToneCase{660, 2}, ToneCase{1000, 1}),
                         [](const auto& row) {
                           return std::to_string(static_cast<int>(row.param.hz)) + "Hz" +
                                  (row.param.channels == 1 ? "Mono" : "Stereo");
                         });

// As the station sends it, the stretcher changes nothing that can be heard.
TEST(Stretcher, AtTempoOneIsNearlyTransparent) {
  Stretcher stretcher(1.0f, 2);
  stretcher.push_tone(660, 3.0);
  stretcher.end();
  const Output out = stretcher.take();
  EXPECT_NEAR(static_cast<double>(out.frames), 3.0 * kRate, 1.0);
  EXPECT_TRUE(out.continuous);
  const auto figures = testsupport::tone_figures(out.slice(0.5, 2.0), kRate);
  EXPECT_NEAR(figures.frequency, 660, 0.1);
  EXPECT_LE(figures.thd_n_db, -85.0);
}

// The engine goes back to 1.0 once its buffer is full: no gap, no overlap, no click where the
// tempo changes.
TEST(Stretcher, AChangeOfTempoIsSeamless) {
  Stretcher stretcher(kSlow, 2);
  stretcher.push_tone(660, 2.0);
  stretcher.set_tempo(1.0f);
  stretcher.push_tone(660, 2.0);
  stretcher.end();
  const Output out = stretcher.take();
  EXPECT_NEAR(static_cast<double>(out.frames), 2.0 * kRate / kSlow + 2.0 * kRate, 2.0);
  EXPECT_TRUE(out.continuous);
  EXPECT_EQ(out.end, time_of(out.frames));
  // Where the change comes out: about two seconds' worth of slowed tone in.
  const auto figures = testsupport::tone_figures(out.slice(2.0 / kSlow - 0.4, 0.8), kRate);
  EXPECT_LE(figures.thd_n_db, -45.0);
}

// A flushing seek or a new stream starts the stretcher afresh: nothing of what it held before
// comes out after, and the times start again at the new start.
class StartOver : public ::testing::TestWithParam<bool> {};

TEST_P(StartOver, LeavesNothingOfWhatCameBefore) {
  const bool flush = GetParam();
  Stretcher stretcher(kSlow, 1);
  stretcher.push_tone(440, 0.5);
  EXPECT_GT(stretcher.take().frames, 0u);
  stretcher.start_over(flush ? gst_event_new_flush_start() : gst_event_new_stream_start("next"));
  stretcher.push_tone(1000, 1.0);
  stretcher.end();
  const Output out = stretcher.take();

  EXPECT_NEAR(static_cast<double>(out.frames), kRate / kSlow, 2.0);
  EXPECT_EQ(out.first_pts, 0u);
  EXPECT_TRUE(out.first_discont);
  EXPECT_TRUE(out.continuous);
  EXPECT_LE(testsupport::level_near(out.slice(0.0, 0.4), kRate, 440), -60.0);
}

INSTANTIATE_TEST_SUITE_P(FlushOrNewStream, StartOver, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Flush" : "NewStream"; });

// What the stretcher holds back is heard before the end, not lost with it.
TEST(Stretcher, GivesOutWhatItHeldAtTheEnd) {
  Stretcher stretcher(kSlow, 2);
  stretcher.push_tone(660, 0.5);
  const std::size_t before_end = stretcher.take().frames;
  EXPECT_LT(static_cast<double>(before_end), 0.5 * kRate / kSlow - 0.02 * kRate);
  stretcher.end();
  const Output rest = stretcher.take();
  EXPECT_NEAR(static_cast<double>(before_end + rest.frames), 0.5 * kRate / kSlow, 2.0);
  EXPECT_EQ(rest.first_pts, time_of(before_end));
  EXPECT_TRUE(stretcher.ended());
}

// A live pipeline hears of the sound held in the stretcher (tens of milliseconds of its pieces).
TEST(Stretcher, CountsWhatItHoldsInTheLatency) {
  Stretcher stretcher(kSlow, 2);
  stretcher.set_upstream_latency(10 * GST_MSECOND);
  stretcher.push_tone(660, 0.2);
  const GstClockTime latency = stretcher.latency();
  EXPECT_GE(latency, 10 * GST_MSECOND + 20 * GST_MSECOND);
  EXPECT_LE(latency, 10 * GST_MSECOND + 200 * GST_MSECOND);
}

}  // namespace
