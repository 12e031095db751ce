/*
 * Builds layout elements and layouts and hands each to its keyed collection under its ID.
 */
#include "layout/ly_layout.h"

namespace folia {

lyLayoutElement* lyLayoutElements::Add(int32_t id, int32_t top, int32_t left, int32_t width,
                                       int32_t height, const std::string& associatedFrameID,
                                       bool sizeAsPercentage) {
    auto element = std::make_unique<lyLayoutElement>();
    element->SizeAsPercentage = sizeAsPercentage;
    element->AssociatedFrameID = associatedFrameID;
    element->ElementTop = top;
    element->ElementLeft = left;
    element->ElementWidth = width;
    element->ElementHeight = height;
    element->ID = id;
    // The key given to Insert is the element's own ID field, so lookups through item(id) and the
    // stored ID agree.
    return items_.Insert(id, std::move(element));
}

lyLayout* lyLayouts::Add(const std::string& id, const std::string& description) {
    return items_.Insert(id, std::make_unique<lyLayout>(id, description));
}

}  // namespace folia
