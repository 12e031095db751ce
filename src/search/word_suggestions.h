#pragma once
// Suggestions for the word being typed in the quick search box: the words of the index's word
// list that start with it, whatever their letter case. Built once from the word list (off the
// window's thread for a large one); each lookup is a binary search.

#include <string>
#include <string_view>
#include <vector>

#include "search/full_text_index.h"

namespace folia {

class WordSuggestions {
  public:
    WordSuggestions() = default;
    // The words the search dialog lists (not empty, not starting with a digit), once each.
    explicit WordSuggestions(const std::vector<IndexWord>& words);

    // At most limit words starting with prefix (compared in upper case), in upper-case order;
    // none for an empty prefix.
    std::vector<std::string> Suggest(std::string_view prefix, size_t limit) const;
    size_t size() const { return words_.size(); }

  private:
    struct Entry {
        std::string folded;
        std::string word;
    };
    std::vector<Entry> words_;  // ordered by folded, then word
};

// The suggestions for the criteria as typed: the last word is completed, the text before it is
// kept ("tax pe" gives "tax pension", "tax pearl" ...). None when the text ends in a separator.
std::vector<std::string> SuggestCriteria(const WordSuggestions& words, const std::string& typed,
                                         size_t limit);

}  // namespace folia
