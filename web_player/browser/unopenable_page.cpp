/*
 * Builds the browser's own short HTML page for an address that cannot be shown: a fixed title as
 * heading, the address escaped into a code element, and one Spanish sentence giving the reason.
 */
#include "web_player/browser/unopenable_page.h"

namespace web_player {
namespace {

// Replaces the four characters that could open a tag or end a quoted attribute, so "a<b&c" becomes
// "a&lt;b&amp;c"; every other character is copied as it is.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

const char* reason(Unopenable why) {
  switch (why) {
    case Unopenable::NotWebAddress:
      return "Solo se abren direcciones web (http o https) con el nombre de un servidor.";
    case Unopenable::LoadFailed:
      return "No se pudo cargar: el servidor no responde o la conexión se cortó.";
    case Unopenable::PageCrashed:
      return "La página dejó de funcionar.";
  }
  // Reached only for a value no case names; the reason paragraph is then left empty.
  return "";
}

}  // namespace

// Only the address is escaped, since it is whatever was asked for; the title and reason are the
// program's own text.
std::string unopenable_page(const std::string& address, Unopenable why) {
  return std::string("<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>") +
         kUnopenableTitle +
         "</title><style>body{font-family:sans-serif;margin:2em;color:#333}"
         "code{word-break:break-all}</style></head><body><h1>" +
         kUnopenableTitle + "</h1><p><code>" + escaped(address) + "</code></p><p>" + reason(why) +
         "</p></body></html>";
}

}  // namespace web_player
