#pragma once
// The small publication of the search tests: five pages of tests/fixtures/search/pages,
// indexed into a temporary folder.

#include <string>
#include <vector>

#include "common/test_support.h"
#include "search/search_index_writer.h"

namespace folia::test {

inline std::string SearchFixturePage(int n) {
    return std::string(FOLIA_FIXTURES) + "/search/library/pages/p" + std::to_string(n) + ".htm";
}

inline std::vector<IndexPage> SearchFixturePages() {
    std::vector<IndexPage> pages;
    for (int n = 1; n <= 5; ++n) {
        IndexPage p;
        p.address = "pages/p" + std::to_string(n) + ".ezc";
        p.title = "Leaf " + std::to_string(n);
        p.spineFile = "demo.ezs";
        p.leafReference = "KEY" + std::to_string(n);
        p.pagePath = SearchFixturePage(n);
        pages.push_back(p);
    }
    return pages;
}

}  // namespace folia::test
