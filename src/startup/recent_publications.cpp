/*
 * Keeps three small per-user lists in text files: recently opened project files, the last reading
 * position per publication, and recent searches per publication. Each store loads its whole file
 * into memory, is changed by Add, Put or Remove, and is written back by Save in one atomic write.
 * Position and search lines are tab-separated fields escaped by EscapeField. The stores key
 * publications by ProjectIdentity, so differently written paths to the same project file match;
 * new entries go to the front and each store is capped at a fixed count.
 */
#include "startup/recent_publications.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "support/files.h"
#include "support/xml_document.h"

namespace folia {

namespace {

// Fields of a stored line are separated by tabs; "%", tab, CR and LF inside a field are
// written as "%25", "%09", "%0D" and "%0A".
std::string EscapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\t':
                out += "%09";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Only the four codes written by EscapeField are decoded; any other "%xx", or a "%" too close to
// the end, is kept as it is, so "%41" stays "%41".
std::string UnescapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            char c = 0;
            if (code == "25") c = '%';
            if (code == "09") c = '\t';
            if (code == "0D") c = '\r';
            if (code == "0A") c = '\n';
            if (c != 0) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The CR is dropped so files with CRLF line ends read the same; blank lines are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        // When tab is npos, substr takes the rest of the line, so a last field is always added,
        // empty after a trailing tab; "a\t\tb" gives three fields with an empty middle one.
        fields.push_back(UnescapeField(line.substr(start, tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// Zoom factors in ascending order; ZoomStep walks them and ReadingPositions::Load clamps loaded
// values to the first and last.
constexpr std::array<double, 15> kZoomSteps = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0,
                                               1.1,  1.25, 1.5, 1.75, 2.0,  2.5, 3.0};

}  // namespace

std::string ProjectIdentity(const std::string& projectFile) {
    std::error_code error;
    // Each step falls back rather than fails: without an absolute path the text comes back
    // unchanged, and when canonicalising fails the lexically normalised absolute path is used.
    std::filesystem::path path = std::filesystem::absolute(projectFile, error);
    if (error) return projectFile;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal().string() : canonical.string();
}

// ---------------------------------------------------------------------------------------------

void RecentPublications::Load(const std::string& path) {
    path_ = path;
    items_.clear();
    // Lines are kept as written, not passed through ProjectIdentity, and only exact duplicates are
    // dropped; reading stops once kMaxRecent lines are kept.
    for (const std::string& line : Lines(ffgetFileAsString(path))) {
        if (items_.size() == kMaxRecent) break;
        if (std::find(items_.begin(), items_.end(), line) == items_.end()) items_.push_back(line);
    }
}

void RecentPublications::Add(const std::string& projectFile) {
    const std::string key = ProjectIdentity(projectFile);
    // Removing first makes Add move an existing entry to the front instead of listing it twice.
    Remove(key);
    items_.insert(items_.begin(), key);
    if (items_.size() > kMaxRecent) items_.resize(kMaxRecent);
}

void RecentPublications::Remove(const std::string& projectFile) {
    const std::string key = ProjectIdentity(projectFile);
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const std::string& item) {
                                    // Items loaded from the file may not be normalised, so each
                                    // one is also passed through ProjectIdentity before comparing.
                                    return item == key || ProjectIdentity(item) == key;
                                }),
                 items_.end());
}

void RecentPublications::Save() const {
    std::string text;
    for (const std::string& item : items_) {
        // A path with a line end in it cannot be listed one a line; it is left out.
        if (item.find_first_of("\r\n") != std::string::npos) continue;
        text += item + "\n";
    }
    WriteFileAtomically(path_, text);
}

// ---------------------------------------------------------------------------------------------

double ZoomStep(double current, int direction) {
    // A zero direction or a non-finite factor resets the zoom to 100%.
    if (direction == 0 || !std::isfinite(current)) return 1.0;
    if (direction > 0) {
        // The 0.001 margin lets a value just off a step count as that step: from 1.0 up gives 1.1,
        // from 1.2 up gives 1.25 and down gives 1.1; beyond either end the end step is returned.
        for (double step : kZoomSteps) {
            if (step > current + 0.001) return step;
        }
        return kZoomSteps.back();
    }
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
        if (*it < current - 0.001) return *it;
    }
    return kZoomSteps.front();
}

void ReadingPositions::Load(const std::string& path) {
    path_ = path;
    entries_.clear();
    for (const std::string& line : Lines(ffgetFileAsString(path))) {
        std::vector<std::string> f = Fields(line);
        // Lines with fewer than six fields, no key, or a leaf or zoom that is not a number are
        // skipped.
        if (f.size() < 6 || f[0].empty()) continue;
        auto leaf = ParseLong(f[2]);
        auto zoomPercent = ParseLong(f[5]);
        if (!leaf || !zoomPercent) continue;
        Entry entry;
        entry.key = f[0];
        entry.position.spineFile = f[1];
        entry.position.leafID = *leaf;
        entry.position.libraryPage = f[3];
        entry.position.layoutID = f[4];
        // Zoom is stored in whole percent: 150 becomes 1.5, and 10 is raised to 0.25.
        entry.position.zoom = std::clamp(static_cast<double>(*zoomPercent) / 100.0,
                                         kZoomSteps.front(), kZoomSteps.back());
        // Put keeps the newest entry first, so the first line for a key wins and later ones are
        // ignored.
        const bool known = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const Entry& e) { return e.key == entry.key; });
        if (!known && entries_.size() < kMaxEntries) entries_.push_back(std::move(entry));
    }
}

std::optional<ReadingPosition> ReadingPositions::Find(const std::string& projectFile) const {
    const std::string key = ProjectIdentity(projectFile);
    for (const Entry& entry : entries_) {
        if (entry.key == key) return entry.position;
    }
    return std::nullopt;
}

void ReadingPositions::Put(const std::string& projectFile, const ReadingPosition& position) {
    const std::string key = ProjectIdentity(projectFile);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.key == key; }),
                   entries_.end());
    // The newest entry goes to the front, and the cap drops entries from the back.
    entries_.insert(entries_.begin(), Entry{key, position});
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

void ReadingPositions::Save() const {
    std::string text;
    for (const Entry& e : entries_) {
        const ReadingPosition& p = e.position;
        // Zoom is rounded to whole percent, so 0.333 is saved as 33 and read back as 0.33.
        text += EscapeField(e.key) + "\t" + EscapeField(p.spineFile) + "\t" +
                std::to_string(p.leafID) + "\t" + EscapeField(p.libraryPage) + "\t" +
                EscapeField(p.layoutID) + "\t" + std::to_string(std::lround(p.zoom * 100.0)) + "\n";
    }
    WriteFileAtomically(path_, text);
}

void RecentSearchStore::Load(const std::string& path) {
    path_ = path;
    entries_.clear();
    for (const std::string& line : Lines(ffgetFileAsString(path))) {
        std::vector<std::string> f = Fields(line);
        if (f.size() < 3 || f[0].empty() || f[1].empty()) continue;
        // Lines with the same key gather into one entry in file order; a key first seen once
        // kMaxEntries keys are held is dropped, while keys already held keep taking lines.
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const auto& e) { return e.first == f[0]; });
        if (it == entries_.end()) {
            if (entries_.size() >= kMaxEntries) continue;
            entries_.emplace_back(f[0], std::vector<StoredSearch>{});
            it = entries_.end() - 1;
        }
        it->second.push_back({f[1], f[2]});
    }
}

std::vector<StoredSearch> RecentSearchStore::Find(const std::string& projectFile) const {
    const std::string key = ProjectIdentity(projectFile);
    for (const auto& [k, searches] : entries_)
        if (k == key) return searches;
    return {};
}

void RecentSearchStore::Put(const std::string& projectFile,
                            const std::vector<StoredSearch>& searches) {
    const std::string key = ProjectIdentity(projectFile);
    std::erase_if(entries_, [&](const auto& e) { return e.first == key; });
    // An empty list removes the publication's entry and adds nothing.
    if (searches.empty()) return;
    entries_.insert(entries_.begin(), {key, searches});
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

void RecentSearchStore::Save() const {
    std::string text;
    // Each search becomes its own line repeating the key, and Load groups these lines back under
    // one entry.
    for (const auto& [key, searches] : entries_)
        for (const StoredSearch& s : searches)
            text += EscapeField(key) + "\t" + EscapeField(s.criteria) + "\t" +
                    EscapeField(s.publicationData) + "\n";
    WriteFileAtomically(path_, text);
}

}  // namespace folia
