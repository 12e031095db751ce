#pragma once
// Addresses of the HTML engine's own pages (error and cancel pages, embedded objects) that the
// window drops before they reach a browser object.

#include <string>

namespace folia {

// True when the address contains one of the markers of the engine's own pages: "res://",
// "navcancl", "http:///", "EMBED", or Chromium's error scheme "chrome-error://".
bool IsEngineOwnAddress(const std::string& address);

}  // namespace folia
