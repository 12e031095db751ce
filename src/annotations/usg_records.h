#pragma once
// The five collections of a user signature, without its file: what merging, re-anchoring and
// the exports work on.

#include "annotations/usg_bookmarks.h"
#include "annotations/usg_color_sets.h"
#include "annotations/usg_highlights.h"
#include "annotations/usg_notes.h"

namespace folia {

class usgRecords {
  public:
    usgHighlights& Highlights() { return highlights_; }
    usgNotes& Notes() { return notes_; }
    usgBookmarks& Bookmarks() { return bookmarks_; }
    usgBookmarkGroups& BookmarkGroups() { return groups_; }
    usgColorSets& ColorSets() { return colorSets_; }
    const usgHighlights& Highlights() const { return highlights_; }
    const usgNotes& Notes() const { return notes_; }
    const usgBookmarks& Bookmarks() const { return bookmarks_; }
    const usgBookmarkGroups& BookmarkGroups() const { return groups_; }
    const usgColorSets& ColorSets() const { return colorSets_; }

    // Calls f on every note, highlight and bookmark (as its anchor), in that order.
    template <class F>
    void ForEachAnchor(F&& f) {
        for (auto& n : notes_) f(static_cast<usgAnchor&>(n));
        for (auto& h : highlights_) f(static_cast<usgAnchor&>(h));
        for (auto& b : bookmarks_) f(static_cast<usgAnchor&>(b));
    }

  protected:
    usgHighlights highlights_;
    usgNotes notes_;
    usgBookmarks bookmarks_;
    usgBookmarkGroups groups_;
    usgColorSets colorSets_;
};

}  // namespace folia
