#include "browse/ly_history.h"

#include <algorithm>

#include "support/debug_log.h"
#include "support/xml_document.h"

namespace folia {

lyHistory::lyHistory() : entries_(1) {}

void lyHistory::Record(const std::string& value, const std::string& pageType,
                       const std::string& spine) {
    if (suppress_) {
        suppress_ = false;
        return;
    }
    CutAfter(static_cast<long>(entries_.size()) - 1 - backOffset_);
    // The results page was shown before this page: it gets an entry of its own ahead of it, so
    // that Back from the first result opened returns to the results.
    // (Once: when the results page was itself revisited from its entry, that entry stands.)
    if (fullText_) {
        if (entries_.back().PageType != "FTS") entries_.push_back({"", "FTS", ""});
        fullText_ = false;
    }
    entries_.push_back({value, pageType, spine});
    backOffset_ = 0;
}

bool lyHistory::Back(const lyHistoryRevisits& revisits) {
    ++backOffset_;
    long target = static_cast<long>(entries_.size()) - 1 - backOffset_;
    if (target >= 0 && Revisit(entries_[target], revisits)) return true;
    CutAfter(target);
    backOffset_ = 0;
    return false;
}

bool lyHistory::Forward(const lyHistoryRevisits& revisits) {
    --backOffset_;
    if (backOffset_ < 0) {
        backOffset_ = 0;
        return false;
    }
    long target = static_cast<long>(entries_.size()) - 1 - backOffset_;
    if (Revisit(entries_[target], revisits)) return true;
    CutAfter(target);
    backOffset_ = 0;
    return false;
}

void lyHistory::InspectHistory() const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        DebugLog(std::to_string(i) + ": " + entries_[i].PageType + " | " + entries_[i].Value);
    }
}

bool lyHistory::Revisit(const lyHistoryEntry& entry, const lyHistoryRevisits& revisits) {
    // The page load a revisit causes must not record itself again.
    suppress_ = true;
    bool ok = false;
    const std::string& type = entry.PageType;
    if (type == "LEAF") {
        auto id = ParseLong(entry.Value);
        ok = id && revisits.showLeaf && revisits.showLeaf(*id, entry.Spine);
    } else if (type == "LIBPAGE") {
        if (revisits.loadPage) revisits.loadPage(entry.Value);
        ok = true;
    } else if (type == "EZC") {
        if (revisits.goToEZCpage) revisits.goToEZCpage(entry.Value, false);
        ok = true;
    } else if (type == "FTS") {
        if (revisits.goToEZCpage && revisits.fullTextResultsPage) {
            revisits.goToEZCpage(revisits.fullTextResultsPage(), true);
        }
        ok = true;
    } else if (type == "OBX") {
        ok = true;
    }
    // Loads that record nothing (and failed ones) leave the flag set; it must not swallow the
    // next page the reader opens.
    suppress_ = false;
    return ok;
}

void lyHistory::CutAfter(long index) {
    size_t keep = static_cast<size_t>(std::max(index, 0L)) + 1;
    if (entries_.size() > keep) entries_.resize(keep);
}

}  // namespace folia
