/*
 * Decides the colour scheme from, in order, the command-line option, the saved setting and the
 * desktop's preference. This run's option is kept in a function-local string that
 * SetColorSchemeOption fills and ColorSchemeOption reads.
 */
#include "support/color_scheme.h"

#include "support/text.h"

namespace folia {

namespace {

std::string& OptionStore() {
    static std::string option;
    return option;
}

ColorScheme DesktopPreference(const ColorSchemeInputs& inputs) {
    // Any portal answer decides and GTK_THEME is not read; only 1 means dark, so 0 and 2 both give
    // light.
    if (inputs.portal) return *inputs.portal == 1 ? ColorScheme::Dark : ColorScheme::Light;
    const std::string theme = ToLowerAscii(TrimBlanks(inputs.gtkTheme));
    // "Adwaita:dark" ends in ":dark" and gives dark; a theme with no such ending gives light.
    if (EndsWith(theme, ":dark") || EndsWith(theme, "-dark")) return ColorScheme::Dark;
    return ColorScheme::Light;
}

}  // namespace

std::optional<ColorSchemeChoice> ParseColorSchemeChoice(const std::string& text) {
    const std::string value = ToLowerAscii(TrimBlanks(text));
    if (value == "auto") return ColorSchemeChoice::Auto;
    if (value == "light") return ColorSchemeChoice::Light;
    if (value == "dark") return ColorSchemeChoice::Dark;
    return std::nullopt;
}

ColorScheme DecideColorScheme(const ColorSchemeInputs& inputs) {
    // An option that does not parse falls through to the setting. A valid "auto" option goes
    // straight to the desktop, and the setting is then not read.
    std::optional<ColorSchemeChoice> choice = ParseColorSchemeChoice(inputs.option);
    if (!choice) choice = ParseColorSchemeChoice(inputs.setting);
    if (choice == ColorSchemeChoice::Light) return ColorScheme::Light;
    if (choice == ColorSchemeChoice::Dark) return ColorScheme::Dark;
    return DesktopPreference(inputs);
}

void SetColorSchemeOption(const std::string& choice) {
    OptionStore() = choice;
}

const std::string& ColorSchemeOption() {
    return OptionStore();
}

}  // namespace folia
