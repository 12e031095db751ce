#pragma once
// The spine side of the search: the pages of a spine in reading order for the index, reading
// (and deciphering) them, starting the index loading for the current spine, and finding the
// leaf of a result.

#include <string>
#include <vector>

#include "search/full_text_search.h"
#include "search/search_index_writer.h"
#include "spine/ez_spine.h"

namespace folia {

struct SpineIndexPages {
    std::vector<IndexPage> pages;
    std::vector<std::string> problems;  // leaves whose page could not be found
};

// One page per distinct page file of the spine's leaves, in reading order; the first leaf of
// a page gives its address (the library-relative path of its page definition), its fallback
// title (the leaf's Name) and its leaf reference.
SpineIndexPages IndexPagesOfSpine(const ezSpine& spine, const std::string& libraryFolder);

// The reference a result keeps for a leaf: its key when the key finds this leaf, otherwise
// (no key, or a key that finds an earlier leaf) "-%-" followed by the leaf's ID.
std::string ResultLeafReference(const ezSpine& spine, const ezLeaf& leaf);
// The leaf a result reference names in the spine; nullptr when there is none.
ezLeafPtr FindResultLeaf(const ezSpine& spine, const std::string& reference);

// Reads a page for the index; an enciphered page is deciphered into a private temporary
// file that is read and removed at once. Throws folia::Error naming the page.
std::string ReadIndexPage(const IndexPage& page);

// What the search component needs to build the index of a spine file itself.
IndexSource IndexSourceForSpineFile(const std::string& spineFilePath,
                                    const std::string& libraryFolder);

// Starts the search component for the current spine (one loaded from a file): only while
// SearchInitialised is false, loads the stop list, sets SearchInitialised and has the component
// load the index named after the spine file (without its extension) from the library folder,
// in the background.
void InitFullTextSearch(const ezSpine& spine, FullTextSearch& search = FullTextSearchComponent());

}  // namespace folia
