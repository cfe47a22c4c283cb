#pragma once

namespace web_player {

// What a browser's window says instead of a page when the sandbox cannot start.
inline constexpr const char* kNoSandboxTitle =
    "No se abren páginas web: este sistema no permite aislarlas";

// Whether WebKit's sandbox for web pages can start on this system: bubblewrap and its D-Bus
// proxy are there, bubblewrap can make the namespaces it needs (a system may forbid user
// namespaces), and a local display is reachable through its socket file. Asked once, before the
// first web process, in a bounded try; the answer holds for the rest of the run. WebKit itself
// does not ask: a web process that cannot start in its sandbox ends the whole program there.
bool web_sandbox_can_start();

// Whether the browsers load pages at all: in the sandbox, or without it only where the listener
// turned WebKit's sandbox off by name (WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1).
bool web_pages_allowed();

}  // namespace web_player
