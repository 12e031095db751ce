/*
 * Checks CombineDialogCriteria against a table of typed text, combination option and phrase flag,
 * and reports the typed text of any row whose result differs.
 */
#include "search/dialog_criteria.h"

#include <gtest/gtest.h>

namespace folia {
namespace {

TEST(DialogCriteria, OptionsCombineTheTypedText) {
    using C = CriteriaCombination;
    // Rows show that surrounding spaces are trimmed and AnyWords joins words with " OR ".
    // ExactPhrase or asPhrase quotes the text unless it already holds a quote. Text of only spaces
    // gives an empty string, and an unclosed quote passes through unchanged.
    struct Case {
        const char* typed;
        C combination;
        bool asPhrase;
        const char* sent;
    } cases[] = {
        {"marsh tide", C::AllWords, false, "marsh tide"},
        {"  marsh tide ", C::AnyWords, false, "marsh OR tide"},
        {"marsh \"high tides\" avocet", C::AnyWords, false, "marsh OR \"high tides\" OR avocet"},
        // The reader's own operators win over the option.
        {"marsh NOT tide", C::AnyWords, false, "marsh NOT tide"},
        {"high tides", C::ExactPhrase, false, "\"high tides\""},
        {"high tides", C::AnyWords, true, "\"high tides\""},
        {"\"high tides\" marsh", C::ExactPhrase, false, "\"high tides\" marsh"},
        {"   ", C::AnyWords, true, ""},
        {"\"open phrase", C::AnyWords, false, "\"open phrase"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineDialogCriteria(c.typed, c.combination, c.asPhrase), c.sent) << c.typed;
    }
}

}  // namespace
}  // namespace folia
