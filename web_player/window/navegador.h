#pragma once

#include "forms/runtime.h"
#include "web_player/window/web_player_window.h"

namespace web_player {

// The web player of a streaming service's station (opened by the catalogue's Image4).
class Navegador : public WebPlayerWindow {
 public:
  explicit Navegador(forms::Runtime& runtime);
};

// The web player of a web radio site (opened by the catalogue's Image13).
class Navegador1 : public WebPlayerWindow {
 public:
  explicit Navegador1(forms::Runtime& runtime);
};

}  // namespace web_player
