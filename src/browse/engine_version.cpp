/*
 * Reads the leading digits of a version text as its major version and checks that number against
 * the oldest major version the reader runs on.
 */
#include "browse/engine_version.h"

#include <cctype>

namespace folia {

int EngineMajorVersion(const std::string& version) {
    size_t i = 0;
    long value = 0;
    while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))) {
        value = value * 10 + (version[i] - '0');
        // Any number above 1000000 gives -1, so value cannot overflow; "1000000.1" still gives
        // 1000000.
        if (value > 1000000) return -1;
        ++i;
    }
    return i == 0 ? -1 : static_cast<int>(value);
}

bool EngineVersionAdequate(const std::string& version) {
    return EngineMajorVersion(version) >= kMinimumEngineMajorVersion;
}

}  // namespace folia
