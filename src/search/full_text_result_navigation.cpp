/*
 * Opens and steps through a full-text search's results in the viewer behind FullTextResultHost.
 * Next and previous go through FindFullTextResult to pick the nearest result with matches, then
 * through actionGotoResultIndex to show it. lLastResultIndex is the only state shared between
 * calls. It changes only after a leaf was actually shown, so a failed step leaves the walk where
 * it was.
 */
#include "search/full_text_result_navigation.h"

namespace folia {

bool actionGotoResultIndex(FullTextResultHost& host, const FullTextSearch& search, long lIndex) {
    const auto& results = search.FullTextResults;
    // Out-of-range indexes, including the -1 that FindFullTextResult returns for none, show
    // nothing.
    if (lIndex < 0 || lIndex >= static_cast<long>(results.size())) return false;
    const FullTextResult& record = results[lIndex];
    // A result of another spine is never opened here, and lLastResultIndex stays unchanged.
    if (record.SpineFile != host.CurrentSpineFileName()) return false;
    if (!host.ShowResultLeaf(record.LeafReference)) return false;
    host.lLastResultIndex = lIndex;
    host.EndDatabaseResultMode();
    return true;
}

long FindFullTextResult(const FullTextSearch& search, long lastIndex, long direction) {
    if (!search.FullTextResultsAvailable) return -1;
    const auto& results = search.FullTextResults;
    // The walk starts one step past lastIndex, so lastIndex -1 with direction +1 begins at result
    // 0. Results with no matches are passed over.
    for (long i = lastIndex + direction; i >= 0 && i < static_cast<long>(results.size());
         i += direction) {
        if (results[i].MatchCount > 0) return i;
    }
    return -1;
}

namespace {

bool Step(FullTextResultHost& host, const FullTextSearch& search, long direction) {
    const long i = FindFullTextResult(search, host.lLastResultIndex, direction);
    // The && skips the goto when no result was found.
    return i >= 0 && actionGotoResultIndex(host, search, i);
}

}  // namespace

bool actionGotoNextFullTextResult(FullTextResultHost& host, const FullTextSearch& search) {
    return Step(host, search, +1);
}

bool actionGotoPreviousFullTextResult(FullTextResultHost& host, const FullTextSearch& search) {
    return Step(host, search, -1);
}

}  // namespace folia
