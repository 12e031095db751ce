/*
 * Builds notes and their entries into collections and looks notes up by page and element. Page
 * references, relative roots, user names and entry text pass through usgStoreText both when a
 * record is added and when a lookup key is formed, so stored values and lookup arguments are
 * compared in the same form. GetNoteID first looks for a note on exactly the given element. Only
 * when asked, and given a page document, does it fall back to a note whose element sits within 50
 * pixels vertically.
 */
#include "annotations/usg_notes.h"

#include "annotations/usg_text.h"

#include <cstdlib>

namespace folia {

usgNoteEntry* usgNoteEntries::Add(const std::string& userName, const usgDateTime& entryDate,
                                  const std::string& text, int32_t id) {
    auto entry = std::make_shared<usgNoteEntry>();
    entry->UserName = usgStoreText(userName);
    entry->EntryDate = entryDate;
    entry->Text = usgStoreText(text);
    entry->ID = id;
    return AddNew(entry);
}

usgNote* usgNotes::Add(const std::string& pageRef, const std::string& pageRelRoot,
                       const usgDateTime& pageVersion, int32_t sourceIndex, bool isPublic,
                       const std::string& userName, int32_t id) {
    auto note = std::make_shared<usgNote>();
    note->PageRef = usgStoreText(pageRef);
    note->PageRelRoot = usgStoreText(pageRelRoot);
    note->PageVersion = pageVersion;
    note->SourceIndex = sourceIndex;
    note->IsPublic = isPublic;
    note->UserName = usgStoreText(userName);
    note->ID = id;
    return AddNew(note);
}

usgNotes usgNotes::FilteredNotes(const std::string& rawPageRef,
                                 const std::string& rawPageRelRoot) const {
    const std::string pageRef = usgStoreText(rawPageRef);
    const std::string pageRelRoot = usgStoreText(rawPageRelRoot);
    usgNotes view;
    // A note passes only when its stored page reference and relative root both equal the
    // normalized arguments; the source index plays no part in this filter.
    CopyInto(view, [&](const usgNote& n) {
        return n.PageRef == pageRef && n.PageRelRoot == pageRelRoot;
    });
    return view;
}

int32_t usgNotes::GetNoteID(const std::string& rawPageRef, const std::string& rawPageRelRoot,
                            int32_t sourceIndex, bool nearby,
                            const usgPageDocument* document) const {
    const std::string pageRef = usgStoreText(rawPageRef);
    const std::string pageRelRoot = usgStoreText(rawPageRelRoot);
    for (const auto& note : *this) {
        if (note.PageRef == pageRef && note.PageRelRoot == pageRelRoot &&
            note.SourceIndex == sourceIndex) {
            return note.ID;
        }
    }
    // The nearby pass needs the document to measure positions, and an element the document lacks
    // (nullopt) ends the search with 0.
    if (!nearby || !document) return 0;
    const auto top = document->OffsetTop(sourceIndex);
    if (!top) return 0;
    for (const auto& note : *this) {
        if (note.PageRef != pageRef || note.PageRelRoot != pageRelRoot) continue;
        const auto noteTop = document->OffsetTop(note.SourceIndex);
        // The test is the absolute difference, strictly under 50: for an element at top 100, notes
        // at 51 and 149 match while one at 150 doesn't. Notes are scanned in collection order, so
        // the first close note wins, not the closest one.
        if (noteTop && std::labs(*noteTop - *top) < 50) return note.ID;
    }
    return 0;
}

}  // namespace folia
