#pragma once

#include <string>

#include "forms/form.h"
#include "station_panel/catalogue.h"

namespace station_panel {

// The main window: thirteen clickable pictures, two headings, two rules and the player. Each
// picture's click does what its catalogue entry says. The handlers run in the default mode:
// an error in one ends the program after the message box.
class Form1 : public forms::Form {
 public:
  explicit Form1(forms::Runtime& runtime);

 private:
  void on_load() override;

  void on_stream_logo_click(const StreamLogo& logo);
  void on_web_only_logo_click(const WebOnlyLogo& logo);
  void put_player_url();

  // The address the player was last handed by a stream logo; empty until then, never cleared.
  std::string StationAddress;
};

}  // namespace station_panel
