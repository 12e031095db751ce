#pragma once
// Marker-pen highlights: a run of characters from an anchoring element of a page.

#include <cstdint>
#include <string>

#include "annotations/usg_notes.h"

namespace folia {

struct usgHighlight : usgAnchor {
    int32_t OffsetSourceIndex = 0;
    int32_t OffsetCharStart = 0;  // characters before the highlighted text
    int32_t CharLength = 0;       // highlighted characters
    int32_t ColorSetID = 0;
};

class usgHighlights : public usgCollection<usgHighlight> {
  public:
    usgHighlight* Add(const std::string& pageRef, const std::string& pageRelRoot,
                      const usgDateTime& pageVersion, int32_t sourceIndex, bool isPublic,
                      const std::string& userName, int32_t id, int32_t offsetSourceIndex,
                      int32_t offsetCharStart, int32_t charLength, int32_t colorSetID);
    // The highlights of one page (PageRef and PageRelRoot compared exactly), in order.
    usgHighlights FilteredHighlights(const std::string& pageRef,
                                     const std::string& pageRelRoot) const;
};

}  // namespace folia
