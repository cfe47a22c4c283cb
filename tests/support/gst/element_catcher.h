#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <gst/gst.h>

namespace testsupport {

// Every element that any pipeline of this process puts in while the catcher lives and that
// `wanted` picks, caught as it is added (GstBin's "deep-element-added"): how a test reaches an
// element deep inside the engine's pipeline (its real sound output, its time stretcher) from
// outside the engine. `wanted` runs in whichever thread adds the element.
class ElementCatcher {
 public:
  explicit ElementCatcher(std::function<bool(GstElement*)> wanted);
  ~ElementCatcher();
  ElementCatcher(const ElementCatcher&) = delete;
  ElementCatcher& operator=(const ElementCatcher&) = delete;

  std::vector<GstElement*> caught();  // each once, oldest first; alive as long as the catcher

  // Pickers for the usual cases.
  static bool is_audio_output(GstElement* element);
  static std::function<bool(GstElement*)> made_by(const char* factory_name);

 private:
  struct Unref {
    void operator()(gpointer object) const { gst_object_unref(object); }
  };
  static gboolean on_added(GSignalInvocationHint*, guint n, const GValue* values, gpointer self);

  std::function<bool(GstElement*)> wanted_;
  gpointer bin_class_;
  guint signal_ = 0;
  gulong hook_ = 0;
  std::mutex mutex_;
  std::vector<std::unique_ptr<GstElement, Unref>> caught_;
};

}  // namespace testsupport
