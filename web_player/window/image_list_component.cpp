/*
 * Creates the image list from its window design's stored bytes and refuses every member call a
 * handler makes on it.
 */
#include "web_player/window/image_list_component.h"

#include "forms/runtime_error.h"

namespace web_player {

forms::Variant ImageListComponent::invoke(forms::DispId, forms::CallKind,
                                          std::span<const forms::Variant>) {
  // The DispId, call kind and arguments are all ignored, so every call fails the same way.
  throw forms::RuntimeError::member_not_supported();
}

std::unique_ptr<forms::HostedComponent> make_image_list_component(
    std::span<const std::uint8_t> stored_state) {
  return std::make_unique<ImageListComponent>(decode_image_list_state(stored_state));
}

}  // namespace web_player
