#pragma once
// What the annotation operations of a browser object need of the page in its pane. Source
// indexes count the page's own elements in document order; the markers and highlight marks the
// reader draws into the page are not counted, so drawing never moves an anchor.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browse/ly_text_position.h"

namespace folia {

// The page's text as the highlight position rule sees it, with the current selection.
struct lyPageText {
    std::vector<lyTextRun> runs;
    // The selection: its first character, its length and the element holding all of it; a
    // selection of no characters has length 0.
    long selectionStart = 0;
    long selectionLength = 0;
    int32_t selectionElement = -1;
};

// An element's box in the pane's visible area (pixels from the pane's top left corner).
struct lyElementBox {
    long left = 0;
    long top = 0;
};

class lyAnnotationPage {
  public:
    virtual ~lyAnnotationPage() = default;
    // The BODY's style cursor ("auto", "crosshair").
    virtual void SetBodyCursor(const std::string& cursor) = 0;
    // Removes the note markers drawn before; with notes, sets the BODY's left margin to
    // marginLeft pixels and draws for each (note ID, source index) whose element exists a marker
    // showing imageAddress beside the element. Returns the IDs of the notes drawn.
    virtual std::vector<int32_t> DrawNoteMarkers(
        const std::vector<std::pair<int32_t, int32_t>>& notes, const std::string& imageAddress,
        long marginLeft) = 0;
    // The vertical offset (pixels from the top of the page) of the element with that index.
    virtual std::optional<long> OffsetTop(int32_t sourceIndex) = 0;
    // The element's box in the visible area; nullopt when there is no such element.
    virtual std::optional<lyElementBox> ElementBox(int32_t sourceIndex) = 0;
    // The page's text and the current selection; nullopt when the page does not answer.
    virtual std::optional<lyPageText> PageText() = 0;
    // Removes the highlight marks drawn before, then marks characters [start, start + length)
    // of each range in place, keeping the page's markup.
    virtual bool DrawHighlightMarks(const std::vector<std::pair<long, long>>& ranges) = 0;
    // The element at the middle of the visible area; nullopt when none.
    virtual std::optional<int32_t> ElementAtMiddle() = 0;
    // The document's title.
    virtual std::string Title() = 0;
};

}  // namespace folia
