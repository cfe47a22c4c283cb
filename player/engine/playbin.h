#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gst/gst.h>

#include "player/engine/gst_handles.h"
#include "player/engine/splice_silence.h"

namespace player {

// The GStreamer pipeline that plays one address: a playbin set up for internet radio (sound
// only, software volume, network buffering) whose HTTP source identifies as a media player
// and asks for ICY titles. Goes to NULL when dropped, so sound stops at once.
class Playbin {
 public:
  Playbin();  // throws std::runtime_error when GStreamer's playback plugins are missing
  ~Playbin();
  Playbin(const Playbin&) = delete;
  Playbin& operator=(const Playbin&) = delete;

  GstElement* element() const { return playbin_.get(); }
  GstBus* bus() const { return bus_.get(); }

  // Drops what is playing and any message it left on the bus, then starts `uri`.
  void start(const std::string& uri);
  // Holds or releases the sound while the network buffer refills.
  void hold(bool held);
  // Drops what is playing, the connection and the sound device, and the messages it left.
  void stop();

  // Whether the sound goes to a silent stand-in: the automatic output found no sound server
  // and put a fake sink in its place.
  bool plays_into_stand_in() const;
  // Whether the sound server has no output device at all to play on.
  bool has_no_output_device() const;

  void set_volume(int percent);  // 0..100, on a cubic scale as ears hear it
  void set_muted(bool muted);

  // How fast the sound plays against the station, its pitch kept (1.0: as sent). Without the
  // engine's time stretcher (should it fail to be made) it stays at 1.0.
  void set_tempo(double tempo);
  // How full the network buffer is, in percent of what it holds at most (its high mark).
  std::optional<int> buffered_percent() const;
  // How far the sound has played, in nanoseconds of the stream; it stands still while nothing
  // comes to be played.
  std::optional<gint64> position() const;

 private:
  void drop_to(GstState state);
  static void on_source_setup(GstElement* playbin, GstElement* source, gpointer self);
  static void on_element_setup(GstElement* playbin, GstElement* element, gpointer self);

  GstElementPtr playbin_;
  GstBusPtr bus_;
  GstElementPtr stretcher_;  // playbin's audio filter; null if it failed to be made
  std::unique_ptr<SpliceSilence> splice_silence_;  // in front of the stretcher
};

}  // namespace player
