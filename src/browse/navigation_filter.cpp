/*
 * Tells the HTML engine's own pages apart from publication addresses by looking for any of a fixed
 * set of marker substrings anywhere in the address.
 */
#include "browse/navigation_filter.h"

#include <array>

namespace folia {

bool IsEngineOwnAddress(const std::string& address) {
    static constexpr std::array<const char*, 5> kMarkers = {"res://", "navcancl", "http:///",
                                                            "EMBED", "chrome-error://"};
    for (const char* marker : kMarkers) {
        if (address.find(marker) != std::string::npos) return true;
    }
    return false;
}

}  // namespace folia
