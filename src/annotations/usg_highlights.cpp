/*
 * Builds highlight records and selects those of one page. Add passes every text through
 * usgStoreText before giving the record to AddNew, and FilteredHighlights passes its arguments
 * through the same function, so page names given in another form still compare equal to the stored
 * ones.
 */
#include "annotations/usg_highlights.h"

#include "annotations/usg_text.h"

namespace folia {

usgHighlight* usgHighlights::Add(const std::string& pageRef, const std::string& pageRelRoot,
                                 const usgDateTime& pageVersion, int32_t sourceIndex, bool isPublic,
                                 const std::string& userName, int32_t id, int32_t offsetSourceIndex,
                                 int32_t offsetCharStart, int32_t charLength, int32_t colorSetID) {
    auto h = std::make_shared<usgHighlight>();
    h->PageRef = usgStoreText(pageRef);
    h->PageRelRoot = usgStoreText(pageRelRoot);
    h->PageVersion = pageVersion;
    h->SourceIndex = sourceIndex;
    h->IsPublic = isPublic;
    h->UserName = usgStoreText(userName);
    h->ID = id;
    h->OffsetSourceIndex = offsetSourceIndex;
    h->OffsetCharStart = offsetCharStart;
    h->CharLength = charLength;
    h->ColorSetID = colorSetID;
    return AddNew(h);
}

usgHighlights usgHighlights::FilteredHighlights(const std::string& rawPageRef,
                                                const std::string& rawPageRelRoot) const {
    const std::string pageRef = usgStoreText(rawPageRef);
    const std::string pageRelRoot = usgStoreText(rawPageRelRoot);
    usgHighlights view;
    // Both page fields must match exactly. CopyInto fills the new collection with the records that
    // pass this test.
    CopyInto(view, [&](const usgHighlight& h) {
        return h.PageRef == pageRef && h.PageRelRoot == pageRelRoot;
    });
    return view;
}

}  // namespace folia
