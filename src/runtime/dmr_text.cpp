/*
 * Turns search criteria text into numbered terms and tells which single characters separate words
 * when terms are marked.
 */
#include "runtime/dmr_text.h"

#include "support/text.h"

namespace folia {

std::string ReplaceNonSearchCharacters(const std::string& text) {
    static const char* const kReplaced[] = {
        "&apos;", "&quot;", "&amp;", "&lt;", "&gt;", "!", "\"", "\xC2\xA3", "$", "%",  "&", "*",
        "(",      ")",      "-",     "_",    "^",    "=", "+",  "{",        "}", "[",  "]", ";",
        ":",      "@",      "'",     "#",    ",",    ".", "/",  "~",        "?", "\\", "|"};
    std::string result = text;
    // Entities come before "&" and ";" in the list so each is replaced whole: "a&amp;b" becomes "a
    // b". Replacing "&" first would leave "amp" in the text.
    for (const char* find : kReplaced) result = ReplaceAll(result, find, " ");
    return result;
}

bool IsWordSeparator(const std::string& character) {
    if (character.empty()) return false;
    if (character == "\"") return true;
    if (character == "\xC2\xA3") return true;  // the pound sign
    static const std::string kSeparators = "! $%&*()-_^=+{}[];:@'#,./~?\\|";
    // Apart from the double quote and the two-byte pound sign, only single bytes can match; the
    // list includes the space.
    return character.size() == 1 && kSeparators.find(character[0]) != std::string::npos;
}

std::vector<dmrNumberedTerm> HighlightTermList(const std::string& terms) {
    std::string text = ReplaceNonSearchCharacters(TrimBlanks(terms));
    std::vector<dmrNumberedTerm> list;
    if (text.find_first_not_of(' ') == std::string::npos) return list;
    int number = 1;
    size_t start = 0;
    while (true) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        // Numbers advance even for empty parts, so "cat  dog" gives cat as 1 and dog as 3.
        if (end > start) list.push_back({number, text.substr(start, end - start)});
        if (end == text.size()) break;
        start = end + 1;
        ++number;
    }
    return list;
}

}  // namespace folia
