#pragma once

#include <memory>

#include <webkit2/webkit2.h>

#include "web_player/browser/webkit_handles.h"

namespace web_player {

// The web context every browser of the program shares, made with the first browser and kept
// for the rest of the run: ephemeral (cookies, caches and storage stay in memory, so nothing is
// kept between runs, but within a run they outlast the last browser until the program ends),
// downloads cancelled as they start, certificate errors never passed over. Its network process
// lives as long.
std::shared_ptr<WebKitWebContext> shared_web_context();

// A web view in that context, set up as a careful embedded browser: scripts on and media
// free to play (web players need both), no access to local files from pages, no file
// chooser, no new windows or popups, no downloads, every permission request (location,
// microphone, camera, notifications) denied, no developer tools, no GPU compositing. The view is
// owned (its floating reference sunk); the safety handlers live exactly as long as it.
GObjectPtr<WebKitWebView> make_safe_web_view(WebKitWebContext* context);

}  // namespace web_player
