#pragma once
// Opening a full-text result and walking from hit to hit, for the browser object that shows
// them.

#include <string>

#include "search/full_text_search.h"

namespace folia {

// What the browser object offers to the result walk.
class FullTextResultHost {
  public:
    virtual ~FullTextResultHost() = default;
    // FileName of the current spine.
    virtual std::string CurrentSpineFileName() const = 0;
    // Shows the leaf of the current spine with the given reference (its key, or "-%-" and
    // its ID) with term marking on; false when the spine has no such leaf.
    virtual bool ShowResultLeaf(const std::string& leafReference) = 0;
    // Ends the database result mode of the pane (ResultsActive false).
    virtual void EndDatabaseResultMode() = 0;

    long lLastResultIndex = -1;  // the result shown last
};

// Opens result lIndex when it exists, belongs to the current spine and its leaf exists;
// then remembers it as the last result. True when a leaf was shown.
bool actionGotoResultIndex(FullTextResultHost& host, const FullTextSearch& search, long lIndex);
// The next (previous) result after (before) the last one that has matches, opened as above;
// nothing happens when there is none or no results are available.
// The index of the first result with matches after (direction +1) or before (-1) lastIndex;
// -1 when there is none or no results are available.
long FindFullTextResult(const FullTextSearch& search, long lastIndex, long direction);
bool actionGotoNextFullTextResult(FullTextResultHost& host, const FullTextSearch& search);
bool actionGotoPreviousFullTextResult(FullTextResultHost& host, const FullTextSearch& search);

}  // namespace folia
