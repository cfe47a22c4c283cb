#pragma once

#include <string>

#include "forms/form.h"

namespace web_player {

// A web player window: its browser loads a station's web player page, and its caption says
// "Trabajando..." while the page loads and the page's name afterwards. One class serves both
// designs; each design's own class gives it its start address.
//
// Load and DownloadComplete run in resume-next mode (a failing step is passed over), Resize
// and the timer in the default mode.
class WebPlayerWindow : public forms::Form {
 public:
  // Set to the start address on each load and handed to the browser; nothing else uses it.
  std::string StartingAddress;

 protected:
  WebPlayerWindow(forms::Runtime& runtime, const forms::FormDesign& design,
                  std::string start_address);

 private:
  void on_load() override;
  void on_resize() override;
  void on_tim_timer_timer();
  void on_brw_web_browser_download_complete();

  forms::Dispatch& brwWebBrowser();

  const std::string start_address_;
};

}  // namespace web_player
