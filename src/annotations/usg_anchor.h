#pragma once
// The fields that tie an annotation to a page: the page's reference, version and element (the
// stored form of the format), and what a person would use to find it again when the page is
// rebuilt: the quoted words with a few words before and after, the page's title and its place
// in the spine.

#include <cstdint>
#include <string>
#include <vector>

#include "annotations/usg_date_time.h"

namespace folia {

// The annotated words, as a text-quote selector: Exact is the text itself, Prefix and Suffix
// the text just before and after it, Start the position (in characters of the page's text) at
// which Exact began when it was last found; -1 when not known. Empty Exact: no quote yet.
struct usgTextQuote {
    std::string Exact;
    std::string Prefix;
    std::string Suffix;
    int32_t Start = -1;
    bool operator==(const usgTextQuote&) const = default;
};

// Where the page stood in the publication: its title, the key of its leaf and the titles of the
// branches above the leaf, outermost first.
struct usgPagePlace {
    std::string Title;
    std::string LeafKey;
    std::vector<std::string> Branches;
    bool operator==(const usgPagePlace&) const = default;
};

struct usgAnchor {
    std::string PageRef;
    std::string PageRelRoot;
    usgDateTime PageVersion;
    int32_t SourceIndex = 0;
    bool IsPublic = false;
    std::string UserName;
    int32_t ID = 0;
    usgTextQuote Quote;
    usgPagePlace Place;
    // The quoted words could not be found in the current edition: the record is kept with its
    // old place, listed apart and never drawn until it is placed again.
    bool Orphaned = false;
};

}  // namespace folia
