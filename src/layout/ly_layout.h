#pragma once
// A layout: where each frame sits and how large it is. Elements place frames in percent of the
// work area or in twips.

#include <cstdint>
#include <memory>
#include <string>

#include "support/keyed_collection.h"

namespace folia {

struct lyLayoutElement {
    bool SizeAsPercentage = false;
    std::string AssociatedFrameID;
    int32_t ElementTop = 0;
    int32_t ElementLeft = 0;
    int32_t ElementWidth = 0;
    int32_t ElementHeight = 0;
    int32_t ID = 0;
};

class lyLayoutElements {
  public:
    long Count() const { return items_.Count(); }
    lyLayoutElement* item(int32_t id) const { return items_.Find(id); }
    lyLayoutElement* itemAt(long position) const { return items_.At(position); }
    // nullptr when an element with that ID is already held.
    lyLayoutElement* Add(int32_t id, int32_t top, int32_t left, int32_t width, int32_t height,
                         const std::string& associatedFrameID, bool sizeAsPercentage);
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    KeyedCollection<lyLayoutElement, int32_t> items_;
};

class lyLayout {
  public:
    lyLayout(std::string id, std::string description)
        : description_(std::move(description)), id_(std::move(id)) {}

    // The caption of the layout's tab.
    const std::string& Description() const { return description_; }
    void SetDescription(std::string text) { description_ = std::move(text); }
    lyLayoutElements& LayoutElements() { return elements_; }
    const lyLayoutElements& LayoutElements() const { return elements_; }
    const std::string& ID() const { return id_; }

  private:
    std::string description_;
    lyLayoutElements elements_;
    std::string id_;
};

class lyLayouts {
  public:
    long Count() const { return items_.Count(); }
    lyLayout* item(const std::string& id) const { return items_.Find(id); }
    lyLayout* item(long position) const { return items_.At(position); }
    // nullptr when a layout with that ID is already held.
    lyLayout* Add(const std::string& id, const std::string& description);
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    KeyedCollection<lyLayout, std::string> items_;
};

}  // namespace folia
