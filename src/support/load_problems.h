#pragma once
// Entries of a settings file that a reader skipped or read with a default: each line names the
// file and the element, goes to the debug log, and the lines of one load are shown together.

#include <string>
#include <vector>

#include "support/debug_log.h"
#include "support/user_interface.h"

namespace folia {

// Writes the problems to the debug log and, when a user interface is given, shows them in one
// message. Nothing happens when there are none.
inline void ReportLoadProblems(UserInterface* ui, const std::string& file,
                               const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    std::string text = "Some entries of the file " + file + " could not be used:";
    for (const auto& line : problems) {
        DebugLog(line);
        text += "\r\n" + line;
    }
    if (ui) ui->ShowMessage(text, kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
}

}  // namespace folia
