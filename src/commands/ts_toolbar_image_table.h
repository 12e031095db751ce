#pragma once
// The image table of the command bars: one record per loaded button picture (its 1-based index
// in the image lists and its file name as key), and the lookup of the picture an entry shows in
// a button state.

#include <string>
#include <unordered_map>
#include <vector>

namespace folia {

struct tsToolbarImage {
    int ImageIndex = 0;  // 1-based index in the image lists
    std::string Key;     // the picture's file name with extension
};

class tsToolbarImageTable {
  public:
    // The pictures of a folder in loading order: files whose extension is exactly "bmp", sorted
    // by name (byte order), so every file system gives the same order. None when the folder is
    // missing.
    static std::vector<std::string> ImageFiles(const std::string& folder);

    // Appends a record for the next loaded picture; returns its 1-based index.
    int Add(const std::string& key);
    void Clear();
    long Count() const { return static_cast<long>(records_.size()); }
    const std::vector<tsToolbarImage>& Records() const { return records_; }

    // The 0-based image index of the first record whose key is the picture of imageData in that
    // state ("HOT", "ENABLED", "DISABLED"; see tsImageKey); 0, the first picture, when none is.
    int Lookup(const std::string& imageData, const std::string& state) const;
    // The 0-based image index of the first record with exactly this key; -1 when none has it.
    int Find(const std::string& key) const;

  private:
    std::vector<tsToolbarImage> records_;
    std::unordered_map<std::string, int> firstByKey_;
};

}  // namespace folia
