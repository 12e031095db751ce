#pragma once
// Column values as the result pages show them, the same for every database engine.

#include <string>

namespace folia {

// A stored "yyyy-mm-dd[ hh:mm:ss]" as the format shows dates: m/d/yyyy, with the time of day
// (h:mm:ss AM/PM) only when it is not midnight. Other text is returned as it is.
std::string FormatDate(const std::string& text);
// A floating-point number in decimal, up to 15 significant digits ("12.5", "1500").
std::string FormatReal(double value);

}  // namespace folia
