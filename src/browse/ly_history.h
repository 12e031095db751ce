#pragma once
// The history of one browser pane: the pages the reader has seen, as (value, page type) entries,
// and how far the pane stands behind the newest one. Each entry keeps how far the reader had
// scrolled its page on leaving it, so that coming back returns to that place.

#include <functional>
#include <string>
#include <vector>

namespace folia {

struct lyHistoryEntry {
    std::string Value;
    std::string PageType;  // "LEAF", "LIBPAGE", "EZC", "FTS", "HTM", "OBX" or empty
    // For "LEAF": the spine file the leaf belongs to (its ID means nothing in another spine).
    std::string Spine;
    // For "LEAF": the query and fragment the leaf's page was shown with ("#x", "?q=1"), empty
    // for the page itself. ("HTM" entries hold their whole address as the value.)
    std::string Anchor;
    // Pixels the page was scrolled from its top when the reader left it; -1 when not known.
    long ScrollTop = -1;
};

// What revisiting an entry asks of the pane's browser object.
struct lyHistoryRevisits {
    // Shows the leaf with this numeric ID of the spine file named (the current spine when the
    // name is empty); false when that spine cannot be set up or has no such leaf.
    // With an anchor ("#x", "?q=1"), the leaf's page is shown with it.
    std::function<bool(long id, const std::string& spine, const std::string& anchor)> showLeaf;
    std::function<void(const std::string& path)> loadPage;
    // Shows a page of no leaf by its address (an "HTM" entry).
    std::function<void(const std::string& address)> loadAddress;
    // How far the page shown now is scrolled (pixels), noted in the entry the step leaves.
    std::function<long()> scrollTop;
    // The page about to be revisited is to be scrolled this far once it has loaded.
    std::function<void(long pixels)> restoreScroll;
    // actionGoToEZCpage (definition file, opened from the temporary folder).
    std::function<void(const std::string& definition, bool fromTemp)> goToEZCpage;
    // The full-text results page definition in the temporary folder.
    std::function<std::string()> fullTextResultsPage;
};

class lyHistory {
  public:
    lyHistory();

    // Records a page load, unless the suppress flag is set (which it then clears). The entry
    // the reader leaves notes leftScrollTop (when not -1) as its scroll position.
    void Record(lyHistoryEntry entry, long leftScrollTop = -1);
    void Record(const std::string& value, const std::string& pageType,
                const std::string& spine = {}) {
        Record(lyHistoryEntry{value, pageType, spine, {}, -1});
    }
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
    // The entry the pane stands at.
    long CurrentIndex() const { return static_cast<long>(entries_.size()) - 1 - backOffset_; }
    void NoteScrollTop(long pixels);
    bool Revisit(const lyHistoryEntry& entry, const lyHistoryRevisits& revisits);
    void CutAfter(long index);

    std::vector<lyHistoryEntry> entries_;
    long backOffset_ = 0;
    bool suppress_ = false;
    bool fullText_ = false;
};

}  // namespace folia
