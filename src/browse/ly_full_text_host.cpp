/*
 * Each FullTextResultHost call is passed to the wrapped browser object, and ending database result
 * mode clears its results-active flag.
 */
#include "browse/ly_full_text_host.h"

#include "browse/ly_browser_object.h"

namespace folia {

std::string lyFullTextHost::CurrentSpineFileName() const {
    return browser_.CurrentSpineFileName();
}

bool lyFullTextHost::ShowResultLeaf(const std::string& leafReference) {
    return browser_.ShowResultLeaf(leafReference);
}

void lyFullTextHost::EndDatabaseResultMode() {
    browser_.SetResultsActive(false);
}

}  // namespace folia
