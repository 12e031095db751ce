#pragma once
// Which colour scheme the window's own controls take: the platform's light style, or a dark one.
// The reader's choice (the command line, else the setting "Reader"/"ColorScheme") wins over the
// desktop's preference; "auto" follows the desktop.

#include <cstdint>
#include <optional>
#include <string>

namespace folia {

enum class ColorScheme { Light, Dark };
enum class ColorSchemeChoice { Auto, Light, Dark };

// "auto", "light" or "dark" (any case, blanks around ignored); nothing for any other text.
std::optional<ColorSchemeChoice> ParseColorSchemeChoice(const std::string& text);

struct ColorSchemeInputs {
    // --color-scheme=; empty when not given.
    std::string option;
    // [Reader] ColorScheme in folia.ini; empty when not set.
    std::string setting;
    // The desktop portal's "org.freedesktop.appearance" "color-scheme" (0 no preference, 1 dark,
    // 2 light); nothing when no portal answered.
    std::optional<uint32_t> portal;
    // The GTK_THEME environment variable, asked only when no portal answered.
    std::string gtkTheme;
};

// The scheme the inputs call for. A choice that is not one of the three counts as not given.
ColorScheme DecideColorScheme(const ColorSchemeInputs& inputs);

// The reader setting that holds the choice.
inline constexpr const char* kColorSchemeSection = "Reader";
inline constexpr const char* kColorSchemeKey = "ColorScheme";

// The --color-scheme option of this run (empty: not given).
void SetColorSchemeOption(const std::string& choice);
const std::string& ColorSchemeOption();

}  // namespace folia
