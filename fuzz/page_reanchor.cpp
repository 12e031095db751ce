// A publication page read for re-anchoring: its text and elements, then words of it placed as a
// highlight and found again, which must lead back to the same characters.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "annotations/usg_reanchor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const folia::usgPageText page =
        folia::ReadPageText(std::string(reinterpret_cast<const char*>(data), size));
    const long length = static_cast<long>(page.text.size());
    if (length == 0) return 0;
    const long start = static_cast<long>(size % static_cast<size_t>(length));
    const long count = std::min(length - start, 1 + static_cast<long>(size % 13));
    folia::usgHighlight h;
    if (folia::PlaceHighlight(page, start, count, h)) {
        auto back = folia::FindTextSelection(
            page.runs,
            folia::usgTextSelectionPosition{h.SourceIndex, h.OffsetCharStart, h.CharLength});
        if (!back || *back != start) std::abort();
        auto found = folia::FindQuote(page, h.Quote);
        if (!found) std::abort();
    }
    return 0;
}
