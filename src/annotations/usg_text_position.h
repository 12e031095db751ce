#pragma once
// Where a highlight lies in a page, in the measure highlights are stored in.
//
// The page's text is seen as a sequence of characters, each held by its innermost element
// (source index). A selection's position is found by walking back from its start one character
// at a time while the characters passed are held by the selection's own element P (the element
// that holds the whole selection): the walk stops on the first character held by another
// element, the anchor. The stored values are the anchor's source index, the number of moves
// minus 1 (the characters of P passed before the anchor's character) and the selection's length.
// When the walk reaches the start of the text, P itself is the anchor and the offset is the
// number of characters passed (a walk that passed none still gives 0).
//
// Finding the characters of a stored highlight again inverts the walk: every character held by
// the anchor is tried as the one the walk stopped on, and a start whose walk gives the stored
// values back is taken; among several, the first whose element P directly follows the anchor in
// document order wins, else the first.

#include <cstdint>
#include <optional>
#include <vector>

namespace folia {

// A run of characters held by one element: its length and the source indexes of that element
// and its ancestors, innermost first.
struct usgTextRun {
    long length = 0;
    std::vector<int32_t> elements;
};

struct usgTextSelectionPosition {
    int32_t anchorSourceIndex = -1;
    int32_t charOffset = 0;
    int32_t charCount = 0;
    bool operator==(const usgTextSelectionPosition&) const = default;
};

// The position of the selection of `length` characters starting at character `start` of the
// text; selectionElement is the source index of the element holding the whole selection.
std::optional<usgTextSelectionPosition> TextSelectionPosition(const std::vector<usgTextRun>& runs,
                                                              long start, long length,
                                                              int32_t selectionElement);

// The positions a selection (as for TextSelectionPosition) is stored as: one when that one
// position leads back to these characters (see FindTextSelection); else, for a selection across
// elements of its holder (paragraphs, list items, cells), one per child of the holder it passes
// through and one per stretch of the holder's own characters between them, each found again on
// its own.
std::vector<usgTextSelectionPosition> SelectionPositions(const std::vector<usgTextRun>& runs,
                                                         long start, long length,
                                                         int32_t selectionElement);

// The start (character index in the text) of the stored highlight, or nullopt when the page has
// no such characters.
std::optional<long> FindTextSelection(const std::vector<usgTextRun>& runs,
                                      const usgTextSelectionPosition& stored);

}  // namespace folia
