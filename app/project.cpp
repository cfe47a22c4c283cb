/*
 * Describes the program to the forms runtime and registers what its designs host. project_settings
 * names three forms with Form1 as the start-up one, the component prog ids, two locales and the
 * identity strings. connect_runtime gives the player's prog id a factory, leaves the web player's
 * components to web_player::register_components, and sets the loaders for pictures and icons.
 */
#include "app/project.h"

#include "app/identity.h"

#include "player/component/player_component.h"
#include "resources/resources.h"
#include "station_panel/form1.h"
#include "web_player/browser/browser_interface.h"
#include "web_player/window/components.h"
#include "web_player/window/image_list_component.h"
#include "web_player/window/navegador.h"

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
      // The components the designs host: player, browser and the browser windows' image list.
      .component_libraries = {player::kPlayerProgId, web_player::kBrowserProgId,
                              web_player::kImageListProgId},
      .locales = {"es-ES", "en-US"},
      .identity =
          {
              .application_id = std::string(identity::kApplicationId),
              .version = std::string(identity::kFileVersion),
              .version_text = std::string(identity::kVersionText),
              .company = std::string(identity::kCompanyName),
              .copyright = std::string(identity::kLegalCopyright),
              .internal_name = std::string(identity::kInternalName),
              .original_filename = std::string(identity::kOriginalFilename),
          },
  };
}

void connect_runtime(forms::Runtime& runtime, forms::HostedFactory make_browser,
                     player::EngineMaker make_engine) {
  // Every player the runtime creates gets its stored state and this same engine maker, so a player
  // component never knows whether the engine comes from a module or is linked in.
  runtime.register_component(player::kPlayerProgId,
                             [make_engine](std::span<const std::uint8_t> stored_state) {
                               return player::make_player_component(stored_state, make_engine);
                             });
  web_player::register_components(runtime, std::move(make_browser));
  // main sets its own picture loader after this call, and that loader falls back to
  // resources::load_picture; this order keeps the pictures made ahead in use.
  runtime.set_picture_loader(resources::load_picture);
  runtime.set_icon_loader(resources::load_icon_images);
}

}  // namespace app
