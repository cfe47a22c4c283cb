#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "forms/dispatch.h"
#include "forms/hosted_component.h"

// What the web player windows know of their browser: its ProgID, the members they use and
// how it is made. Nothing here needs WebKit, so the windows do not either.
namespace web_player {

// The ProgID the web player windows' designs name for their browser.
inline constexpr const char* kBrowserProgId = "SHDocVwCtl.WebBrowser";

// The members the windows use, by DISPID.
inline constexpr forms::DispId kDispIdNavigate = 104;      // method: one address
inline constexpr forms::DispId kDispIdLocationName = 210;  // get: the page's name
inline constexpr forms::DispId kDispIdBusy = 212;          // get: a navigation is under way
inline constexpr forms::DispId kEventDownloadComplete = 104;

// Creates the browser from the bytes its window design stores for it; a malformed record
// raises forms::RuntimeError. Linked in where the browser is (the browser module, and the
// tests that host it directly).
std::unique_ptr<forms::HostedComponent> make_browser_component(
    std::span<const std::uint8_t> stored_state);
using BrowserMaker = decltype(&make_browser_component);

// The name under which the browser module offers its BrowserMaker.
inline constexpr const char* kBrowserMakerSymbol = "sorvanti_browser_maker";
// The name under which it says which build it belongs to (a const char* to a text), which the
// program compares with its own before it calls into the module.
inline constexpr const char* kBuildIdSymbol = "sorvanti_browser_build_id";

}  // namespace web_player
