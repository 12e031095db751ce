#pragma once
// The main window's size, position, style and caption as the project settings ask for them.
// Lengths are twips.

#include <cstdint>
#include <string>

namespace folia {

struct ProjectSettings;

// The reader's product name in the default caption.
inline constexpr const char* kReaderProductName = "Folia Reader";

struct lyWindowGeometry {
    bool Maximize = false;     // WindowSizeMode "maximized"
    bool SizeChanged = false;  // "specific" or "percentage"
    long Width = 0;            // the (restored) size after the size mode
    long Height = 0;
    bool Centre = false;  // WindowPosition 2
    long Left = 0;        // valid when Centre
    long Top = 0;
    int32_t Style = 0;  // WindowStyle, handed to the window after size and position
};

// Applies WindowSizeMode (compared exactly), WindowPosition and WindowStyle to a window whose
// current restored size is currentWidth x currentHeight on a screen of the given size.
// Percentages and centring round to the nearest twip, halves to even.
lyWindowGeometry WindowGeometry(const ProjectSettings& project, long screenWidth, long screenHeight,
                                long currentWidth, long currentHeight);

// WindowTitleBarText, or Name + " - powered by " + the product name when it is empty.
std::string WindowCaption(const ProjectSettings& project);

}  // namespace folia
