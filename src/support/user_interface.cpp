/*
 * Renders the core's messages and progress reports as text on standard error for console use. The
 * progress line is redrawn in place with a carriage return and an erase-to-end-of-line escape, and
 * only when standard error is a terminal. The text given to ShowProgress becomes the prefix of
 * every later SetProgress line.
 */
#include "support/user_interface.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace folia {

MessageResult ConsoleUserInterface::ShowMessage(const std::string& text, const std::string& title,
                                                MessageButtons buttons, MessageIcon) {
    // Clears an open progress line first, so the message starts on a clean line.
    HideProgress();
    std::cerr << (title.empty() ? kApplicationTitle : title) << ": " << text << "\n";
    // Answers without asking: Yes for YesNo and Ok otherwise, and the icon is ignored.
    return buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
}

void ConsoleUserInterface::ShowProgress(const std::string& text) {
    progressText_ = text;
    if (isatty(STDERR_FILENO)) {
        std::cerr << "\r" << text << "\x1b[K" << std::flush;
        progressLineOpen_ = true;
    }
}

void ConsoleUserInterface::SetProgress(double fraction, const std::string& text) {
    if (!isatty(STDERR_FILENO)) return;
    if (fraction < 0) fraction = 0;
    if (fraction > 1) fraction = 1;
    const int width = 30;
    // Example: a fraction of 0.5 gives 15 '#' and 15 '-' and shows 50%.
    int filled = static_cast<int>(std::lround(fraction * width));
    std::string bar(filled, '#');
    bar.append(width - filled, '-');
    std::fprintf(stderr, "\r%s [%s] %3d%% %s\x1b[K", progressText_.c_str(), bar.c_str(),
                 static_cast<int>(std::lround(fraction * 100)), text.c_str());
    std::fflush(stderr);
    progressLineOpen_ = true;
}

void ConsoleUserInterface::HideProgress() {
    if (progressLineOpen_) {
        std::cerr << "\r\x1b[K" << std::flush;
        progressLineOpen_ = false;
    }
}

}  // namespace folia
