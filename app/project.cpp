#include "app/project.h"

#include "player/player_component.h"
#include "resources/resources.h"
#include "station_panel/form1.h"
#include "web_player/components.h"
#include "web_player/navegador.h"

namespace app {

forms::ProjectSettings project_settings() {
  return {
      .name = "Sorvanti",
      .description = "Sorvanti de radios latinas.",
      .title = "Sorvanti",
      .startup_form = "Form1",
      .forms = {forms::form_entry<station_panel::Form1>("Form1"),
                forms::form_entry<web_player::Navegador1>("Navegador1"),
                forms::form_entry<web_player::Navegador>("Navegador")},
      .locales = {"es-ES", "en-US"},
  };
}

void connect_runtime(forms::Runtime& runtime) {
  runtime.register_component(player::kPlayerProgId, player::make_player_component);
  web_player::register_components(runtime);
  runtime.set_picture_loader(resources::load_picture);
  runtime.set_icon_loader(resources::load_icon_images);
}

}  // namespace app
