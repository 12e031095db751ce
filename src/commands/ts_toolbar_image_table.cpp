/*
 * Keeps the loaded button pictures as 1-based records, plus a map from each key to the index of
 * its first record, so that lookups return 0-based positions in the image lists.
 */
#include "commands/ts_toolbar_image_table.h"

#include "commands/toolbar_images.h"
#include "support/files.h"

namespace folia {

std::vector<std::string> tsToolbarImageTable::ImageFiles(const std::string& folder) {
    std::vector<std::string> images;
    for (std::string& name : ListFiles(folder)) {
        // Keeps the names whose extension is "bmp", in the order ListFiles returns them.
        if (GetFileExtension(name) == "bmp") images.push_back(std::move(name));
    }
    return images;
}

int tsToolbarImageTable::Add(const std::string& key) {
    const int index = static_cast<int>(records_.size()) + 1;
    records_.push_back({index, key});
    // emplace leaves an existing key alone. After Add("a.bmp")=1, Add("b.bmp")=2 and
    // Add("a.bmp")=3, Find("a.bmp") still gives 0.
    firstByKey_.emplace(key, index);
    return index;
}

void tsToolbarImageTable::Clear() {
    records_.clear();
    firstByKey_.clear();
}

int tsToolbarImageTable::Find(const std::string& key) const {
    auto it = firstByKey_.find(key);
    return it == firstByKey_.end() ? -1 : it->second - 1;
}

int tsToolbarImageTable::Lookup(const std::string& imageData, const std::string& state) const {
    const int index = Find(tsImageKey(imageData, state));
    // A missing picture falls back to index 0, the first loaded picture.
    return index < 0 ? 0 : index;
}

}  // namespace folia
