/*
 * Holds the project's replacement words in one instance for the whole process.
 * LoadReplacementWords builds a fresh list from the config folder and swaps it in, CurrentRepWords
 * hands it out, and Apply rewrites form text word by word.
 */
#include "dbpages/ez_rep_words.h"

#include "startup/project_settings.h"
#include "support/code_page.h"
#include "support/files.h"

namespace folia {

namespace {

ezRepWords& RepWordsSlot() {
    static ezRepWords words;
    return words;
}

}  // namespace

const ezRepWords& CurrentRepWords() {
    return RepWordsSlot();
}

void LoadReplacementWords(const ProjectSettings& project) {
    ezRepWords words;
    words.Load(JoinPath(project.ConfigFolder, kReplacementWordsFile));
    // The list is built aside and moved in, so a missing file leaves an empty list rather than the
    // words of the previous project.
    RepWordsSlot() = std::move(words);
}

void ezRepWords::Load(const std::string& path) {
    if (!FileExists(path)) return;
    // Form values arrive as UTF-8; the file is publication text in the project's code page
    // (UTF-8 files are taken as they are).
    LoadText(PageTextToUtf8(ffgetFileAsString(path)));
}

void ezRepWords::LoadText(const std::string& text) {
    std::vector<std::string> entries;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        entries.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // There is one slot per comma-separated entry. An entry without "|" keeps both halves empty,
    // so it can match only an empty word and leaves that word empty.
    from_.assign(entries.size(), {});
    to_.assign(entries.size(), {});
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t bar = entries[i].find('|');
        if (bar == std::string::npos) continue;
        from_[i] = entries[i].substr(0, bar);
        to_[i] = entries[i].substr(bar + 1);
    }
}

std::string ezRepWords::Apply(const std::string& text) const {
    std::string result;
    size_t start = 0;
    while (true) {
        size_t blank = text.find(' ', start);
        std::string word =
            text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        for (size_t j = 0; j < from_.size(); ++j)
            if (word == from_[j]) word = to_[j];
        result += word;
        if (blank == std::string::npos) break;
        result += ' ';
        start = blank + 1;
    }
    return result;
}

}  // namespace folia
