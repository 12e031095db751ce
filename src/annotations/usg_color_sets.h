/*
 * Declares the colour-set record and its ID-keyed collection, whose Add builds a record from loose
 * values.
 */
#pragma once
// Colour sets: the look a highlight refers to.

#include <cstdint>
#include <string>

#include "annotations/usg_collection.h"

namespace folia {

struct usgColorSet {
    std::string ForeHTML;
    std::string BackHTML;
    // The key in usgColorSets. When 0 is passed to Add, the next free ID is assigned.
    int32_t ID = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

class usgColorSets : public usgCollection<usgColorSet> {
  public:
    usgColorSet* Add(const std::string& foreHTML, const std::string& backHTML, int32_t id,
                     bool bold, bool italic, bool underline);
};

}  // namespace folia
