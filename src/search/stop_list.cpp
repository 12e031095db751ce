/*
 * Keeps one process-wide stop list behind a mutex that every entry point takes. LoadLocked fills
 * both the entries as read and an upper-cased set used for lookups. IsStopWord loads the list
 * lazily on first use, and UnloadStopList clears it so that the next use reads the file again.
 */
#include "search/stop_list.h"

#include <mutex>
#include <unordered_set>

#include "search/word_characters.h"
#include "startup/project_settings.h"
#include "support/code_page.h"
#include "support/files.h"

namespace folia {
namespace {

struct StopList {
    std::mutex mutex;
    bool loaded = false;
    std::vector<std::string> entries;
    std::unordered_set<std::string> upper;
};

StopList& List() {
    static StopList list;
    return list;
}

void LoadLocked(StopList& list, const std::string& configFolder) {
    list.entries.clear();
    list.upper.clear();
    std::string text;
    // An empty config folder or an unreadable file yields an empty list that still counts as
    // loaded.
    if (!configFolder.empty()) text = ffgetFileAsString(JoinPath(configFolder, "ezhstop.ezh"));
    if (!text.empty()) {
        text = PageTextToUtf8(text);
        size_t start = 0;
        while (true) {
            // Splitting is at "\r" only; with CRLF text the "\n" begins the next piece and is
            // erased, so "a\r\nb" gives "a" and "b".
            size_t cr = text.find('\r', start);
            std::string entry =
                text.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
            std::erase(entry, '\n');
            list.upper.insert(UpperCaseText(entry));
            list.entries.push_back(std::move(entry));
            if (cr == std::string::npos) break;
            start = cr + 1;
        }
    }
    list.loaded = true;
}

}  // namespace

void LoadStopList() {
    LoadStopList(CurrentProject().ConfigFolder);
}

void LoadStopList(const std::string& configFolder) {
    StopList& list = List();
    std::lock_guard lock(list.mutex);
    LoadLocked(list, configFolder);
}

bool IsStopWord(const std::string& word) {
    StopList& list = List();
    std::lock_guard lock(list.mutex);
    // A first query loads from the current project's config folder while holding the lock.
    if (!list.loaded) LoadLocked(list, CurrentProject().ConfigFolder);
    return list.upper.count(UpperCaseText(word)) != 0;
}

std::vector<std::string> StopListEntries() {
    StopList& list = List();
    std::lock_guard lock(list.mutex);
    return list.entries;
}

void UnloadStopList() {
    StopList& list = List();
    std::lock_guard lock(list.mutex);
    list.loaded = false;
    list.entries.clear();
    list.upper.clear();
}

}  // namespace folia
