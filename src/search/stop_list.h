#pragma once
// The stop list: words that criteria drop, read once from "ezhstop.ezh" in the config folder.

#include <string>
#include <vector>

namespace folia {

// Reads the stop list of the current project's config folder and marks it as loaded.
void LoadStopList();
// Reads "ezhstop.ezh" from the given folder: the text split at every carriage return, line
// feeds removed from each entry, entries otherwise kept as they are. A missing file gives an
// empty list.
void LoadStopList(const std::string& configFolder);
// Loads the stop list when it is not loaded yet; true when the word equals a stop word,
// both compared in upper case.
bool IsStopWord(const std::string& word);
// The entries as read (for display and tests).
std::vector<std::string> StopListEntries();
// Forgets the list, so that the next use loads it again.
void UnloadStopList();

}  // namespace folia
