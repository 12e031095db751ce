#pragma once
// Where a search result sits in its spine: the names of the branches holding its leaf and the
// leaf's own name, joined by " > ".

#include <string>
#include <unordered_map>

namespace folia {

class ezSpine;

class ResultPlaces {
  public:
    // Walks the spine once; the spine may be let go afterwards.
    explicit ResultPlaces(const ezSpine& spine);
    // The place of the leaf a result names (FullTextResult::LeafReference); "" for a leaf the
    // spine does not hold.
    std::string Place(const std::string& leafReference) const;

  private:
    std::unordered_map<std::string, std::string> byReference_;
};

}  // namespace folia
