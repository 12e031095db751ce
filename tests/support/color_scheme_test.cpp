#include <gtest/gtest.h>

#include "support/color_scheme.h"

namespace folia {
namespace {

// Tests choosing light or dark. A command-line option beats the settings value, which beats the
// desktop portal's answer. The GTK theme name is consulted only when the portal gives none.
TEST(ColorScheme, ChoiceOverDesktopPreferenceOverFallback) {
    constexpr auto L = ColorScheme::Light;
    constexpr auto D = ColorScheme::Dark;
    struct Case {
        const char* option;
        const char* setting;
        std::optional<uint32_t> portal;
        const char* gtkTheme;
        ColorScheme expected;
    };
    // A portal value of 1 means dark, while 0, 2 and unknown values mean light. Without a portal
    // answer, theme names with a ":dark" or "-Dark" ending mean dark, but "darkness" and
    // "Dark-Blue" do not. An unknown setting follows the desktop, while an unknown option falls
    // back to the setting.
    const Case cases[] = {
        // The desktop portal's answer, the variable asked only without one.
        {"", "", 1, "", D},
        {"", "", 2, "", L},
        {"", "", 0, "", L},
        {"", "", 0, "Adwaita:dark", L},
        {"", "", 2, "Adwaita-dark", L},
        {"", "", 7, "", L},
        {"", "", std::nullopt, "", L},
        {"", "", std::nullopt, "Adwaita:dark", D},
        {"", "", std::nullopt, "Arc-Dark", D},
        {"", "", std::nullopt, "Adwaita", L},
        {"", "", std::nullopt, "darkness", L},
        {"", "", std::nullopt, "Dark-Blue", L},
        // The setting wins over the desktop; "auto" and anything unknown follow it.
        {"", "dark", 2, "", D},
        {"", " Light ", 1, "", L},
        {"", "auto", 1, "", D},
        {"", "auto", std::nullopt, "", L},
        {"", "dim", 1, "", D},
        {"", "dim", std::nullopt, "", L},
        // The command line wins over the setting; "auto" there follows the desktop.
        {"light", "dark", 1, "", L},
        {"DARK", "light", 2, "", D},
        {"auto", "dark", 2, "", L},
        {"auto", "light", std::nullopt, "Adwaita:dark", D},
        {"bright", "dark", 2, "", D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + "|" + c.setting + "|" +
                     (c.portal ? std::to_string(*c.portal) : "none") + "|" + c.gtkTheme);
        EXPECT_EQ(DecideColorScheme({c.option, c.setting, c.portal, c.gtkTheme}), c.expected);
    }
}

// Blanks around the choice are ignored and letter case does not matter. Empty or unknown text
// yields no choice.
TEST(ColorScheme, ParsesTheThreeChoices) {
    EXPECT_EQ(ParseColorSchemeChoice("auto"), ColorSchemeChoice::Auto);
    EXPECT_EQ(ParseColorSchemeChoice(" Dark"), ColorSchemeChoice::Dark);
    EXPECT_EQ(ParseColorSchemeChoice("LIGHT"), ColorSchemeChoice::Light);
    EXPECT_EQ(ParseColorSchemeChoice(""), std::nullopt);
    EXPECT_EQ(ParseColorSchemeChoice("system"), std::nullopt);
}

}  // namespace
}  // namespace folia
