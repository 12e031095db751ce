#include "browse/ly_history.h"

#include <algorithm>

#include "support/debug_log.h"
#include "support/xml_document.h"

namespace folia {

lyHistory::lyHistory() : entries_(1) {}

void lyHistory::Record(lyHistoryEntry entry, long leftScrollTop) {
    if (suppress_) {
        suppress_ = false;
        return;
    }
    NoteScrollTop(leftScrollTop);
    CutAfter(CurrentIndex());
    // The results page was shown before this page: it gets an entry of its own ahead of it, so
    // that Back from the first result opened returns to the results.
    // (Once: when the results page was itself revisited from its entry, that entry stands.)
    if (fullText_) {
        if (entries_.back().PageType != "FTS") entries_.push_back({"", "FTS", "", "", -1});
        fullText_ = false;
    }
    entry.ScrollTop = -1;
    entries_.push_back(std::move(entry));
    backOffset_ = 0;
}

void lyHistory::NoteScrollTop(long pixels) {
    long at = CurrentIndex();
    if (pixels >= 0 && at > 0 && at < static_cast<long>(entries_.size()))
        entries_[static_cast<size_t>(at)].ScrollTop = pixels;
}

bool lyHistory::Back(const lyHistoryRevisits& revisits) {
    if (revisits.scrollTop) NoteScrollTop(revisits.scrollTop());
    ++backOffset_;
    long target = static_cast<long>(entries_.size()) - 1 - backOffset_;
    if (target >= 0 && Revisit(entries_[target], revisits)) return true;
    CutAfter(target);
    backOffset_ = 0;
    return false;
}

bool lyHistory::Forward(const lyHistoryRevisits& revisits) {
    if (backOffset_ > 0 && revisits.scrollTop) NoteScrollTop(revisits.scrollTop());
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
        ok = id && revisits.showLeaf && revisits.showLeaf(*id, entry.Spine, entry.Anchor);
    } else if (type == "HTM") {
        // A page of no leaf, reached by a link or a form of a page: shown again by its address.
        if (!entry.Value.empty() && revisits.loadAddress) {
            revisits.loadAddress(entry.Value);
            ok = true;
        }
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
    // The page is on its way: it opens where the reader left it.
    if (ok && type != "OBX" && entry.ScrollTop >= 0 && revisits.restoreScroll)
        revisits.restoreScroll(entry.ScrollTop);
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
