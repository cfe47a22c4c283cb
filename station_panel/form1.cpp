#include "station_panel/form1.h"

#include "forms/variant.h"
#include "player/player_identity.h"
#include "station_panel/form1_design.h"

namespace station_panel {

Form1::Form1(forms::Runtime& runtime) : Form(runtime, form1_design()) {
  // One handler per picture, each carrying its own catalogue entry.
  for (const CatalogueEntry& entry : catalogue()) {
    std::visit(
        [&](const auto& kind) {
          handle_click(std::string(entry.picture), [this, &kind] {
            if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, StreamLogo>)
              on_stream_logo_click(kind);
            else
              on_web_only_logo_click(kind);
          });
        },
        entry.kind);
  }
}

// The window needs nothing at load: everything on it comes from its design.
void Form1::on_load() {}

// The player starts by itself when given an address, dropping whatever it played before.
void Form1::on_stream_logo_click(const StreamLogo& logo) {
  StationAddress = stream_address(logo);
  put_player_url();
}

// The station's own web player opens beside the main window, and the strip is handed the
// address it already has: nothing is stopped. Show raises what fails (the window could not be
// made), and then the player is not touched.
void Form1::on_web_only_logo_click(const WebOnlyLogo& logo) {
  logo.default_instance(runtime()).show();
  put_player_url();
}

void Form1::put_player_url() {
  // The player is reached for this one call only.
  forms::Dispatch& player = hosted("WindowsMediaPlayer1").object();
  // The player takes its own copy of the address the variable holds at this moment.
  player.put(player::kDispIdUrl, forms::Variant::by_ref(StationAddress));
}

}  // namespace station_panel
