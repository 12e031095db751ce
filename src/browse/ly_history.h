#pragma once
// The history of one browser pane: the pages the reader has seen, as (value, page type) entries,
// and how far the pane stands behind the newest one.

#include <functional>
#include <string>
#include <vector>

namespace folia {

struct lyHistoryEntry {
    std::string Value;
    std::string PageType;  // "LEAF", "LIBPAGE", "EZC", "FTS", "HTM", "OBX" or empty
    // For "LEAF": the spine file the leaf belongs to (its ID means nothing in another spine).
    std::string Spine;
};

// What revisiting an entry asks of the pane's browser object.
struct lyHistoryRevisits {
    // Shows the leaf with this numeric ID of the spine file named (the current spine when the
    // name is empty); false when that spine cannot be set up or has no such leaf.
    std::function<bool(long id, const std::string& spine)> showLeaf;
    std::function<void(const std::string& path)> loadPage;
    // actionGoToEZCpage (definition file, opened from the temporary folder).
    std::function<void(const std::string& definition, bool fromTemp)> goToEZCpage;
    // The full-text results page definition in the temporary folder.
    std::function<std::string()> fullTextResultsPage;
};

class lyHistory {
  public:
    lyHistory();

    // Records a page load, unless the suppress flag is set (which it then clears).
    void Record(const std::string& value, const std::string& pageType,
                const std::string& spine = {});
    // One step back or forward; true when an entry was revisited.
    bool Back(const lyHistoryRevisits& revisits);
    bool Forward(const lyHistoryRevisits& revisits);

    bool HasHistory() const { return entries_.size() > 1; }
    bool HasForwardHistory() const { return backOffset_ != 0; }
    // One debug-log line per entry: "index: type | value".
    void InspectHistory() const;

    void SetSuppress(bool value) { suppress_ = value; }
    bool Suppress() const { return suppress_; }
    void SetFullText(bool value) { fullText_ = value; }
    const std::vector<lyHistoryEntry>& Entries() const { return entries_; }
    long BackOffset() const { return backOffset_; }

  private:
    bool Revisit(const lyHistoryEntry& entry, const lyHistoryRevisits& revisits);
    void CutAfter(long index);

    std::vector<lyHistoryEntry> entries_;
    long backOffset_ = 0;
    bool suppress_ = false;
    bool fullText_ = false;
};

}  // namespace folia
