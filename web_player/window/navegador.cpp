/*
 * Binds each web player window class to its own design and start address; the shared base class
 * does all the rest.
 */
#include "web_player/window/navegador.h"

#include "web_player/window/navegador_design.h"

namespace web_player {

Navegador::Navegador(forms::Runtime& runtime)
    : WebPlayerWindow(runtime, navegador_design(), navegador_start_address()) {}

Navegador1::Navegador1(forms::Runtime& runtime)
    : WebPlayerWindow(runtime, navegador1_design(), navegador1_start_address()) {}

}  // namespace web_player
