#pragma once

#include <string>

#include "forms/design.h"

namespace web_player {

// The two web player window designs. They are the same window and differ only in their
// client width, their start address and where their browser stands at creation.
const forms::FormDesign& navegador_design();   // 761 x 384 px; the browser stands nowhere
const forms::FormDesign& navegador1_design();  // 637 x 384 px; the browser stands at "http:///"

// The start addresses: http, the server's host, then the page's path and query.
std::string navegador_start_address();
std::string navegador1_start_address();

}  // namespace web_player
