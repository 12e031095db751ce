/*
 * Keeps a database's image sets in insertion order, indexed by their ID text. Add either takes the
 * given ID or asks NextFreeID for a number one past the greatest numeric ID. That ID is then the
 * key used both for lookup and for the duplicate check.
 */
#include "dbpages/ezdb_image_set.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "support/error.h"

namespace folia {

ezdbImageSet* ezdbImageSets::item(const std::string& id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

const ezdbImageSet* ezdbImageSets::item(const std::string& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

std::string ezdbImageSets::NextFreeID() const {
    // Starting at 1 makes the first generated ID "2", both for an empty collection and when every
    // ID reads as 0 or below.
    long greatest = 1;
    for (const auto& set : items_) {
        // The numeric value of an ID: its leading digits, as a lenient conversion reads them.
        long value = std::strtol(set->ID.c_str(), nullptr, 10);
        greatest = std::max(greatest, value);
    }
    // strtol clamps an oversized ID to the largest long, and adding one to that would overflow, so
    // the search below is used instead.
    if (greatest < std::numeric_limits<long>::max()) return std::to_string(greatest + 1);
    // No number follows the greatest: the smallest from 2 up that no image set uses.
    long n = 2;
    while (index_.count(std::to_string(n))) ++n;
    return std::to_string(n);
}

ezdbImageSet& ezdbImageSets::Add(const std::string& assocField, const std::string& relativePath,
                                 const std::string& filePrefix, const std::string& fileSuffix,
                                 const std::string& id) {
    // A given ID is used exactly as written, with no numeric check.
    std::string key = id.empty() ? NextFreeID() : id;
    if (index_.count(key)) throw Error("The database lists the image set \"" + key + "\" twice.");
    auto set = std::make_unique<ezdbImageSet>();
    set->ID = key;
    set->AssocFieldName = assocField;
    set->relativePath = relativePath;
    set->filePrefix = filePrefix;
    set->fileSuffix = fileSuffix;
    ezdbImageSet& ref = *set;
    items_.push_back(std::move(set));
    index_.emplace(key, &ref);
    return ref;
}

}  // namespace folia
