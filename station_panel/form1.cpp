#include "station_panel/form1.h"

#include "station_panel/form1_design.h"

namespace station_panel {

Form1::Form1(forms::Runtime& runtime) : Form(runtime, form1_design()) {
  handle_click("Image1", [this] { on_image1_click(); });
  handle_click("Image2", [this] { on_image2_click(); });
  handle_click("Image3", [this] { on_image3_click(); });
  handle_click("Image4", [this] { on_image4_click(); });
  handle_click("Image5", [this] { on_image5_click(); });
  handle_click("Image6", [this] { on_image6_click(); });
  handle_click("Image7", [this] { on_image7_click(); });
  handle_click("Image8", [this] { on_image8_click(); });
  handle_click("Image9", [this] { on_image9_click(); });
  handle_click("Image10", [this] { on_image10_click(); });
  handle_click("Image11", [this] { on_image11_click(); });
  handle_click("Image12", [this] { on_image12_click(); });
  handle_click("Image13", [this] { on_image13_click(); });
}

// The window needs nothing at load: everything on it comes from its design.
void Form1::on_load() {}

// What each logo does comes with the station catalogue; until then a click does nothing.
void Form1::on_image1_click() {}
void Form1::on_image2_click() {}
void Form1::on_image3_click() {}
void Form1::on_image4_click() {}
void Form1::on_image5_click() {}
void Form1::on_image6_click() {}
void Form1::on_image7_click() {}
void Form1::on_image8_click() {}
void Form1::on_image9_click() {}
void Form1::on_image10_click() {}
void Form1::on_image11_click() {}
void Form1::on_image12_click() {}
void Form1::on_image13_click() {}

}  // namespace station_panel
