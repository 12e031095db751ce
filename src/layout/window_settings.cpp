/*
 * Turns the project's window settings and the screen size into the size, position, style and
 * caption given to the main window.
 */
#include "layout/window_settings.h"

#include "layout/layout_geometry.h"
#include "startup/project_settings.h"

namespace folia {

lyWindowGeometry WindowGeometry(const ProjectSettings& project, long screenWidth, long screenHeight,
                                long currentWidth, long currentHeight) {
    lyWindowGeometry g;
    g.Width = currentWidth;
    g.Height = currentHeight;
    // Any other mode, "maximized" included, keeps the current size.
    if (project.WindowSizeMode == "specific") {
        g.SizeChanged = true;
        g.Height = project.WindowHeight;
        g.Width = project.WindowWidth;
    } else if (project.WindowSizeMode == "percentage") {
        g.SizeChanged = true;
        // For example, a screen height of 11522 at 25 percent gives 288050 / 100 = 2880.5, which
        // rounds to the even 2880.
        g.Height = RoundHalfEven(static_cast<long long>(screenHeight) * project.WindowHeight, 100);
        g.Width = RoundHalfEven(static_cast<long long>(screenWidth) * project.WindowWidth, 100);
    } else if (project.WindowSizeMode == "maximized") {
        g.Maximize = true;
    }
    if (project.WindowPosition == 2) {
        g.Centre = true;
        // Centring uses the size chosen above; a 15361-wide screen and a 12000-wide window give
        // 3361 / 2 = 1680.5, so Left is 1680.
        g.Left = RoundHalfEven(static_cast<long long>(screenWidth) - g.Width, 2);
        g.Top = RoundHalfEven(static_cast<long long>(screenHeight) - g.Height, 2);
    }
    g.Style = project.WindowStyle;
    return g;
}

std::string WindowCaption(const ProjectSettings& project) {
    if (!project.WindowTitleBarText.empty()) return project.WindowTitleBarText;
    return project.Name + " - powered by " + kReaderProductName;
}

}  // namespace folia
