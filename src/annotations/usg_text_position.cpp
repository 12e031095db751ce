/*
 * Converts between character positions in a page's text and the stored anchor/offset/count form of
 * a highlight. TextIndex lays the runs end to end and answers which run, and which element, holds
 * a character. Walk computes the stored form for a start. SelectionPositions splits a selection
 * into pieces whose stored forms each lead back to their own characters. FindTextSelection inverts
 * Walk by trying candidate starts and keeping one whose walk reproduces the stored form.
 * SelectionPositions tests its single form with FindTextSelection, so both rely on the same Walk.
 */
#include "annotations/usg_text_position.h"

#include <algorithm>

namespace folia {

namespace {

// Character positions of the runs: the run holding each character is found by binary search.
class TextIndex {
  public:
    // starts_[i] is the character index where run i begins, and a negative length counts as empty.
    // For example, lengths 3, 0, 4 give starts 0, 3, 3 and a total of 7.
    explicit TextIndex(const std::vector<usgTextRun>& runs) : runs_(runs) {
        long at = 0;
        for (const usgTextRun& run : runs) {
            starts_.push_back(at);
            at += std::max(0L, run.length);
        }
        total_ = at;
    }
    long Total() const { return total_; }
    // The run holding character c (0 <= c < Total()).
    size_t RunOf(long c) const {
        // upper_bound finds the last run starting at or before c. With starts 0, 3, 3 and c = 3
        // that is index 3 − 1 = 2, the run of length 4, not the empty run 1.
        auto it = std::upper_bound(starts_.begin(), starts_.end(), c);
        size_t run = static_cast<size_t>(it - starts_.begin()) - 1;
        while (runs_[run].length <= 0) ++run;  // empty runs hold nothing
        return run;
    }
    // The innermost element of the character's run, or -1 for a run with no elements.
    int32_t Holder(long c) const {
        const auto& elements = runs_[RunOf(c)].elements;
        return elements.empty() ? -1 : elements.front();
    }
    // The innermost element holding characters [start, start + length).
    int32_t CommonHolder(long start, long length) const {
        // Starts from the first run's chain and trims it, for each later non-empty run beginning
        // before end, to the tail both chains share. The front of what remains is the innermost
        // shared ancestor. For example, chains [5,2,1] and [7,2,1] keep [2,1], giving 2.
        std::vector<int32_t> common = runs_[RunOf(start)].elements;
        long end = start + length;
        for (size_t r = RunOf(start) + 1; r < runs_.size() && starts_[r] < end; ++r) {
            if (runs_[r].length <= 0) continue;
            const auto& chain = runs_[r].elements;
            // Ancestors are the common tail of both chains.
            size_t keep = 0;
            while (keep < common.size() && keep < chain.size() &&
                   common[common.size() - 1 - keep] == chain[chain.size() - 1 - keep])
                ++keep;
            common.erase(common.begin(), common.end() - static_cast<long>(keep));
        }
        return common.empty() ? -1 : common.front();
    }
    const std::vector<usgTextRun>& Runs() const { return runs_; }
    long StartOf(size_t run) const { return starts_[run]; }

  private:
    // Held by reference: an index must not outlive the runs it was built from.
    const std::vector<usgTextRun>& runs_;
    std::vector<long> starts_;
    long total_ = 0;
};

// Counts moves back from start − 1 while the characters are held by selectionElement. The first
// other holder is the anchor and the offset is moves − 1. For example, start 5, with characters 4
// and 3 held by P and character 2 by element 9, gives anchor 9 and offset 2. start may equal
// Total(), which is an end position.
std::optional<usgTextSelectionPosition> Walk(const TextIndex& text, long start, long length,
                                             int32_t selectionElement) {
    if (start < 0 || length < 0 || start > text.Total()) return std::nullopt;
    usgTextSelectionPosition position;
    position.charCount = static_cast<int32_t>(length);
    long moves = 0;
    for (long c = start - 1; c >= 0; --c) {
        ++moves;
        int32_t holder = text.Holder(c);
        if (holder != selectionElement) {
            position.anchorSourceIndex = holder;
            position.charOffset = static_cast<int32_t>(moves - 1);
            return position;
        }
    }
    // The start of the text: the element itself anchors the characters before the selection.
    position.anchorSourceIndex = selectionElement;
    position.charOffset = static_cast<int32_t>(moves);
    return position;
}

}  // namespace

std::optional<usgTextSelectionPosition> TextSelectionPosition(const std::vector<usgTextRun>& runs,
                                                              long start, long length,
                                                              int32_t selectionElement) {
    return Walk(TextIndex(runs), start, length, selectionElement);
}

std::vector<usgTextSelectionPosition> SelectionPositions(const std::vector<usgTextRun>& runs,
                                                         long start, long length,
                                                         int32_t selectionElement) {
    TextIndex text(runs);
    std::vector<usgTextSelectionPosition> out;
    // An empty selection, or one running past the text, gives no positions.
    if (start < 0 || length <= 0 || start + length > text.Total()) return out;
    auto single = Walk(text, start, length, selectionElement);
    if (!single) return out;
    // One record when it leads back to these very characters.
    if (FindTextSelection(runs, *single) == start) {
        out.push_back(*single);
        return out;
    }
    // Else one per child of the holder passed through, and one per stretch of the holder's own
    // characters between them.
    const int32_t holder = text.CommonHolder(start, length);
    struct Piece {
        int32_t child;
        long start, end;
    };
    std::vector<Piece> pieces;
    const long end = start + length;
    // Each non-empty run the selection touches belongs to the child of holder on its chain, the
    // element just inside holder. It belongs to -1 when holder is the run's innermost element or
    // is not on its chain. Neighbouring runs with the same child merge into one piece.
    for (size_t r = text.RunOf(start); r < runs.size() && text.StartOf(r) < end; ++r) {
        if (runs[r].length <= 0) continue;
        const auto& chain = runs[r].elements;
        auto at = std::find(chain.begin(), chain.end(), holder);
        const int32_t child = at == chain.end() || at == chain.begin() ? -1 : *(at - 1);
        const long from = std::max(start, text.StartOf(r));
        const long to = std::min(end, text.StartOf(r) + runs[r].length);
        if (!pieces.empty() && child == pieces.back().child) {
            pieces.back().end = to;
        } else {
            pieces.push_back({child, from, to});
        }
    }
    // A selection within one child or one stretch cannot be split further, so the single form is
    // kept even though it does not lead back.
    if (pieces.size() <= 1) {
        out.push_back(*single);
        return out;
    }
    for (const Piece& p : pieces) {
        const long n = p.end - p.start;
        // Each piece is walked with its own innermost common holder as P, so each is found again
        // on its own. A piece whose walk fails is left out.
        if (auto one = Walk(text, p.start, n, text.CommonHolder(p.start, n))) out.push_back(*one);
    }
    return out;
}

std::optional<long> FindTextSelection(const std::vector<usgTextRun>& runs,
                                      const usgTextSelectionPosition& stored) {
    TextIndex text(runs);
    long length = stored.charCount;
    if (length <= 0 || stored.charOffset < 0) return std::nullopt;
    std::optional<long> first;
    // A candidate counts only when it fits in the text and walking from it, with its own common
    // holder, reproduces stored exactly. A match whose P is the element right after the anchor
    // (source index + 1) is taken at once. Otherwise the first match is remembered as the
    // fallback.
    auto consider = [&](long start) -> bool {
        if (start < 0 || start + length > text.Total()) return false;
        int32_t element = text.CommonHolder(start, length);
        auto walked = Walk(text, start, length, element);
        if (!walked || !(*walked == stored)) return false;
        if (element == stored.anchorSourceIndex + 1) return true;
        if (!first) first = start;
        return false;
    };
    // The walk reached the start of the text (the earliest start there can be)...
    consider(stored.charOffset);
    // ...or stopped on a character of the anchor.
    for (size_t r = 0; r < runs.size(); ++r) {
        // Only runs whose innermost element is the anchor hold characters the walk could have
        // stopped on.
        if (runs[r].length <= 0 || runs[r].elements.empty() ||
            runs[r].elements.front() != stored.anchorSourceIndex)
            continue;
        for (long c = text.StartOf(r); c < text.StartOf(r) + runs[r].length; ++c) {
            // If the walk stopped on character c, the selection starts charOffset + 1 later. For
            // example, an anchor character at 10 with offset 2 gives start 13: walking back from
            // 13 passes 12 and 11, then stops on 10.
            if (consider(c + stored.charOffset + 1)) return c + stored.charOffset + 1;
        }
    }
    // nullopt when no candidate matched.
    return first;
}

}  // namespace folia
