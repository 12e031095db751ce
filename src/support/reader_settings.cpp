/*
 * Keeps per-user settings as section, key and value text from one INI file. Load replaces every
 * value and remembers the path that Save writes back to, so Set changes only memory until Save.
 */
#include "support/reader_settings.h"

#include <sstream>

#include "support/files.h"
#include "support/text.h"
#include "support/user_folders.h"

namespace folia {

ReaderSettings& ReaderSettings::Instance() {
    // The lambda runs only on the first call, so the file is read once and later edits to it are
    // not seen.
    static ReaderSettings settings = [] {
        ReaderSettings s;
        s.Load(UserFolders::FromEnvironment().config + "/folia.ini");
        return s;
    }();
    return settings;
}

void ReaderSettings::Load(const std::string& path) {
    path_ = path;
    values_.clear();
    std::istringstream in(ffgetFileAsString(path));
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = TrimBlanks(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            section = TrimBlanks(t.substr(1, t.size() - 2));
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // Keys before any [section] go to section "", and a repeated key keeps its last value.
        values_[section][TrimBlanks(t.substr(0, eq))] = TrimBlanks(t.substr(eq + 1));
    }
}

std::string ReaderSettings::Get(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    auto s = values_.find(section);
    if (s == values_.end()) return defaultValue;
    auto k = s->second.find(key);
    return k == s->second.end() ? defaultValue : k->second;
}

void ReaderSettings::Set(const std::string& section, const std::string& key,
                         const std::string& value) {
    values_[section][key] = value;
}

// Sections and keys come out sorted in map order, and comments are not kept; section "" is written
// as "[]", which Load reads back as section "".
void ReaderSettings::Save() const {
    std::string text;
    for (const auto& [section, keys] : values_) {
        text += "[" + section + "]\n";
        for (const auto& [key, value] : keys) text += key + "=" + value + "\n";
        text += "\n";
    }
    WriteFileAtomically(path_, text);
}

}  // namespace folia
