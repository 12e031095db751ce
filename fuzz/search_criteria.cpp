// Search criteria typed by the reader. The first byte chooses case handling; the rest is the text.

#include <string>
#include <vector>

#include "search/search_criteria.h"
#include "support/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool ignoreCase = (data[0] & 1) != 0;
    std::string criteria(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<folia::SearchTerm> terms;
    try {
        if (ignoreCase) criteria = folia::UpperCaseCriteria(criteria);
        folia::ParseSearchCriteria(criteria, terms, ignoreCase);
        for (const folia::SearchTerm& term : terms) folia::IsSearchOperator(term.Text);
    } catch (const folia::Error&) {
    }
    return 0;
}
