#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <gtkmm/box.h>

#include "forms/hosted_component.h"
#include "web_player/stored_state/image_list_state.h"

namespace web_player {

// The ProgID the web player windows' designs name for their image list.
inline constexpr const char* kImageListProgId = "ComctlLib.ImageList";

// Images kept for a window's use, invisible at run time. The web player windows carry one
// that nothing reads; it has no member a handler may call.
class ImageListComponent : public forms::HostedComponent {
 public:
  explicit ImageListComponent(ImageListState state) : state_(std::move(state)) {}

  Gtk::Widget& widget() override { return placeholder_; }
  bool invisible_at_run_time() const override { return true; }
  forms::Variant invoke(forms::DispId id, forms::CallKind kind,
                        std::span<const forms::Variant> args) override;

  const ImageListState& state() const { return state_; }

 private:
  ImageListState state_;
  Gtk::Box placeholder_;  // never placed on the window
};

// Creates the image list from the bytes its window design stores for it; a malformed record
// raises forms::RuntimeError.
std::unique_ptr<forms::HostedComponent> make_image_list_component(
    std::span<const std::uint8_t> stored_state);

}  // namespace web_player
