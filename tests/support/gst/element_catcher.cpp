/*
 * Catches elements as any bin of the process adds them, however deep, by hooking the emission of
 * GstBin's deep-element-added for the catcher's lifetime. Each wanted element is kept once, in
 * arrival order, with its own reference. A mutex guards the list, since the hook runs on whatever
 * thread adds the element.
 */
#include "tests/support/gst/element_catcher.h"

#include <cstring>
#include <string_view>

namespace testsupport {

ElementCatcher::ElementCatcher(std::function<bool(GstElement*)> wanted)
    : wanted_(std::move(wanted)) {
  gst_init(nullptr, nullptr);
  // Holding a reference to the bin class keeps the signal registered, so the lookup and the hook
  // stay valid until the destructor.
  bin_class_ = g_type_class_ref(GST_TYPE_BIN);
  signal_ = g_signal_lookup("deep-element-added", GST_TYPE_BIN);
  hook_ = g_signal_add_emission_hook(signal_, 0, &ElementCatcher::on_added, this, nullptr);
}

ElementCatcher::~ElementCatcher() {
  // The hook is removed before the class reference is dropped, the reverse of setup.
  g_signal_remove_emission_hook(signal_, hook_);
  g_type_class_unref(bin_class_);
}

std::vector<GstElement*> ElementCatcher::caught() {
  std::lock_guard lock(mutex_);
  std::vector<GstElement*> out;
  for (const auto& e : caught_)
    out.push_back(e.get());
  return out;
}

bool ElementCatcher::is_audio_output(GstElement* element) {
  GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
  const char* klass =
      factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
  return klass && std::strstr(klass, "Sink") && std::strstr(klass, "Audio");
}

std::function<bool(GstElement*)> ElementCatcher::made_by(const char* factory_name) {
  return [name = std::string_view(factory_name)](GstElement* element) {
    GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
    return factory && name == GST_OBJECT_NAME(factory);
  };
}

gboolean ElementCatcher::on_added(GSignalInvocationHint*, guint n, const GValue* values,
                                  gpointer self) {
  // The emission's values are the emitting bin, the sub-bin and the element, so the element is the
  // third.
  if (n < 3) return TRUE;
  auto* catcher = static_cast<ElementCatcher*>(self);
  auto* element = GST_ELEMENT(g_value_get_object(&values[2]));
  if (!catcher->wanted_(element)) return TRUE;
  std::lock_guard lock(catcher->mutex_);
  // An element reported more than once is kept only the first time.
  for (const auto& e : catcher->caught_)
    if (e.get() == element) return TRUE;
  catcher->caught_.emplace_back(GST_ELEMENT(gst_object_ref(element)));
  // Returning TRUE keeps the hook installed for later emissions.
  return TRUE;
}

}  // namespace testsupport
