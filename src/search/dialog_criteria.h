#pragma once
// The criteria the standard search dialog sends: the typed text combined as its options ask.

#include <string>

namespace folia {

enum class CriteriaCombination { AnyWords, AllWords, ExactPhrase };

// "All Words" sends the text as typed (words without an operator must all be present).
// "Any Words" joins the typed words and phrases with OR, unless the text already holds an
// operator of its own, which then wins. "Exact Phrase" (or asPhrase) quotes the whole text, unless
// it holds quotes already. Blank text stays blank.
std::string CombineDialogCriteria(const std::string& typed, CriteriaCombination combination,
                                  bool asPhrase);

}  // namespace folia
