#pragma once

#include <string>

#include "forms/form.h"

namespace station_panel {

// The main window: thirteen clickable pictures, two headings, two rules and the player. Its
// handlers run in the default mode: an error in one ends the program after the message box.
class Form1 : public forms::Form {
 public:
  explicit Form1(forms::Runtime& runtime);

 private:
  void on_load() override;

  void on_image1_click();
  void on_image2_click();
  void on_image3_click();
  void on_image4_click();
  void on_image5_click();
  void on_image6_click();
  void on_image7_click();
  void on_image8_click();
  void on_image9_click();
  void on_image10_click();
  void on_image11_click();
  void on_image12_click();
  void on_image13_click();

  // The address the player was last handed by a stream logo; empty until then.
  std::string StationAddress;
};

}  // namespace station_panel
