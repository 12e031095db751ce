#pragma once
// The image sets of a database: a field value names a picture file through a folder, a prefix
// and a suffix.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace folia {

class ezdbImageSet {
  public:
    std::string ID;
    std::string AssocFieldName;
    std::string relativePath;
    std::string filePrefix;
    std::string fileSuffix;
    bool UseDummyImage = false;
};

class ezdbImageSets {
  public:
    long Count() const { return static_cast<long>(items_.size()); }
    // nullptr when no image set has that ID.
    ezdbImageSet* item(const std::string& id);
    const ezdbImageSet* item(const std::string& id) const;
    // An empty ID gives the next free ID. Throws folia::Error on a duplicate ID.
    ezdbImageSet& Add(const std::string& assocField, const std::string& relativePath,
                      const std::string& filePrefix, const std::string& fileSuffix,
                      const std::string& id);
    // The greatest numeric ID (at least 1) plus 1, as decimal text; when the greatest is the
    // largest long, the smallest number from 2 up that no image set uses.
    std::string NextFreeID() const;

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

  private:
    std::vector<std::unique_ptr<ezdbImageSet>> items_;
    std::unordered_map<std::string, ezdbImageSet*> index_;
};

}  // namespace folia
