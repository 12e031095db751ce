/*
 * Checks that the major version is read from the first dotted field, −1 for empty or non-numeric
 * input, and that versions 87 and 102 count as adequate while 86 and 5 do not.
 */
#include "browse/engine_version.h"

#include <gtest/gtest.h>

namespace folia {
namespace {

TEST(EngineVersion, MajorVersionDecidesTheCheck) {
    struct Case {
        const char* version;
        int major;
        bool adequate;
    };
    const Case cases[] = {
        {"102.0.5005.177", 102, true},
        {"87.0.4280.144", 87, true},
        {"86.0.1", 86, false},
        {"5", 5, false},
        {"", -1, false},
        {"x.1", -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineMajorVersion(c.version), c.major) << c.version;
        EXPECT_EQ(EngineVersionAdequate(c.version), c.adequate) << c.version;
    }
}

}  // namespace
}  // namespace folia
