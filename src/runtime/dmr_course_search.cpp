/*
 * Searches the chapters of an already parsed course document for the reader's criteria.
 * SearchCourseChapters turns the criteria into operands (folded word lists, each with a join
 * operator) and gathers each run joined by NEAR into one group. For each ezChapter it then reads
 * the language element's text, splits and folds its words, finds each operand's in-order
 * occurrences, and folds the group results from left to right into one yes or no. A matching
 * chapter becomes a dmrCourseHit with its title, a context around the earliest counted match and
 * its match count. CourseMarkTerms separately joins the words WordsToMark picks from the criteria.
 */
#include "runtime/dmr_course_search.h"

#include <libxml/tree.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>

#include "search/full_text_index.h"
#include "search/search_and_highlight.h"
#include "search/search_criteria.h"
#include "search/word_characters.h"

namespace folia {

namespace {

// Bytes of chapter text shown before and after a match; kContextAfter also limits a title taken
// from the chapter's own text.
constexpr size_t kContextBefore = 40;
constexpr size_t kContextAfter = 80;

// A term as the chapters are matched against it: its words upper-cased, in order.
struct Operand {
    // op is the join operator. key is the folded words, each followed by '\0', so the same term
    // written twice compares equal and no two different word lists share a key.
    std::string op;
    std::vector<std::string> words;
    std::string key;
};

// The text of a chapter with blanks collapsed, its words upper-cased and where each starts.
struct ChapterText {
    // words[i] is the folded form of the word that begins at text[starts[i]].
    std::string text;
    std::vector<std::string> words;
    std::vector<size_t> starts;
};

std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (!value) return std::string();
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// A word as chapters and criteria are compared: case folded and without accents, so "maree"
// finds "marée" and "MARÉE".
std::string Folded(std::string_view word) {
    // Decomposes to NFD, drops non-spacing marks and then case-folds, so "Marée" becomes "maree".
    // If ICU fails, the word is only upper-cased.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return UpperCaseText(word);
    const icu::UnicodeString decomposed =
        nfd->normalize(icu::UnicodeString::fromUTF8(
                           icu::StringPiece(word.data(), static_cast<int32_t>(word.size()))),
                       status);
    if (U_FAILURE(status)) return UpperCaseText(word);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // Steps by code point rather than by UTF-16 unit, so characters outside the BMP stay
        // whole.
        i += U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    }
    std::string out;
    bare.foldCase().toUTF8String(out);
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Each run of blanks becomes one space, and no space is added at the very start; the result can
// still end with a space.
void AppendCollapsed(std::string& out, const char* text) {
    for (const char* p = text; *p; ++p) {
        if (IsBlank(*p)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += *p;
        }
    }
}

// The text nodes below node in document order; each element ends a word.
void CollectText(xmlNodePtr node, std::string& out) {
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) AppendCollapsed(out, reinterpret_cast<const char*>(c->content));
        } else if (c->type == XML_ELEMENT_NODE) {
            // Spaces around each child element keep the words of adjacent elements apart:
            // "<i>tide</i>pool" reads as "tide pool", two words.
            if (!out.empty() && out.back() != ' ') out += ' ';
            CollectText(c, out);
            if (!out.empty() && out.back() != ' ') out += ' ';
        }
    }
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The chapter's title: the first child element named like a title, else its first text.
std::string ChapterTitle(xmlNodePtr language) {
    // Takes any child element whose upper-cased name contains TITLE; one whose text is empty is
    // skipped in favour of the next.
    for (xmlNodePtr c = language->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        std::string name = UpperCaseText(reinterpret_cast<const char*>(c->name));
        if (name.find("TITLE") == std::string::npos) continue;
        std::string title;
        CollectText(c, title);
        title = Trimmed(title);
        if (!title.empty()) return title;
    }
    std::string text;
    CollectText(language, text);
    text = Trimmed(text);
    // Without a title, the text is cut at the first blank at or after byte 80 so it ends on a
    // whole word; when no blank follows, find gives npos and substr keeps all of it.
    return text.size() > kContextAfter ? text.substr(0, text.find(' ', kContextAfter)) : text;
}

ChapterText ReadChapter(xmlNodePtr language) {
    ChapterText chapter;
    CollectText(language, chapter.text);
    chapter.text = Trimmed(chapter.text);
    const std::string_view all(chapter.text);
    // ForEachWord hands out views into all, so a view's pointer offset from all.data() is the
    // word's byte start in text.
    ForEachWord(all, [&](std::string_view word) {
        chapter.words.push_back(Folded(word));
        chapter.starts.push_back(static_cast<size_t>(word.data() - all.data()));
    });
    return chapter;
}

std::vector<Operand> Operands(const std::string& criteria) {
    std::string text = criteria;
    std::vector<SearchTerm> terms;
    ParseSearchCriteria(text, terms, true);
    std::vector<Operand> operands;
    for (const SearchTerm& term : terms) {
        Operand operand;
        // A join operator from the parser wins; otherwise a phrase, or a term without an operator,
        // joins with AND.
        if (!term.JoinOperator.empty()) {
            operand.op = term.JoinOperator;
        } else {
            operand.op = term.IsPhrase || term.Operator.empty() ? "AND" : term.Operator;
        }
        // A phrase gives all its words in order; any other term is split into words too, so
        // "o'neil" becomes a multi-word operand matched in sequence.
        std::vector<std::string> parts = term.IsPhrase ? term.Words : std::vector{term.Text};
        for (const std::string& part : parts) {
            for (std::string_view w : SplitWords(part)) {
                operand.words.push_back(Folded(w));
                operand.key += operand.words.back();
                operand.key += '\0';
            }
        }
        // A term with no words is dropped, so criteria made only of such terms give no operands
        // and no hits.
        if (!operand.words.empty()) operands.push_back(std::move(operand));
    }
    return operands;
}

// Where the operand's words occur in order in the chapter.
std::vector<size_t> Occurrences(const Operand& operand, const ChapterText& chapter) {
    std::vector<size_t> at;
    const size_t n = operand.words.size();
    // Tries each start i and compares the n words in order: operand [sea, level] over chapter
    // words [the, sea, level] gives {1}.
    for (size_t i = 0; i + n <= chapter.words.size(); ++i) {
        bool all = true;
        for (size_t k = 0; k < n && all; ++k) all = chapter.words[i + k] == operand.words[k];
        if (all) at.push_back(i);
    }
    return at;
}

// True when an occurrence of the first member has one of every other member within the window.
bool Near(const std::vector<std::vector<size_t>>& members) {
    // Distances are in word positions, measured in either direction; every other member needs some
    // occurrence within kNearWindow of the same occurrence p of the first member.
    for (size_t p : members.front()) {
        bool all = true;
        for (size_t m = 1; m < members.size() && all; ++m) {
            all = std::any_of(members[m].begin(), members[m].end(),
                              [p](size_t q) { return (q > p ? q - p : p - q) <= kNearWindow; });
        }
        if (all) return true;
    }
    return false;
}

// The context leaves out the title that starts the text (the result shows it already); a match in
// the title gives the start of the rest.
std::string Context(const ChapterText& chapter, const std::string& title, size_t at) {
    const std::string& text = chapter.text;
    size_t floor = 0;
    // Only when the text starts with the title: floor skips the title and the blanks after it, and
    // a match inside the title moves to the first word after it.
    if (!title.empty() && text.rfind(title, 0) == 0) {
        floor = title.size();
        while (floor < text.size() && text[floor] == ' ') ++floor;
        at = std::max(at, floor);
    }
    // Goes back up to 40 bytes, then forward to just past the next blank so the context starts on
    // a whole word; when no blank lies before the match, it starts at the match.
    size_t start = at > floor + kContextBefore ? at - kContextBefore : floor;
    if (start > floor) {
        size_t blank = text.find(' ', start);
        start = blank != std::string::npos && blank < at ? blank + 1 : at;
    }
    // Goes forward up to 80 bytes, then back to the last blank after the match so the context ends
    // on a whole word; failing that, it ends at the blank after the match or at the text's end.
    size_t end = std::min(text.size(), at + kContextAfter);
    if (end < text.size()) {
        size_t blank = text.rfind(' ', end);
        end = blank != std::string::npos && blank > at ? blank : text.find(' ', at);
        if (end == std::string::npos) end = text.size();
    }
    std::string context = text.substr(start, end - start);
    // An ellipsis marks only a side that was cut; skipping the title at the start does not count
    // as a cut.
    if (start > floor) context = "\xE2\x80\xA6" + context;  // an ellipsis
    if (end < text.size()) context += "\xE2\x80\xA6";
    return context;
}

}  // namespace

std::vector<dmrCourseHit> SearchCourseChapters(const XmlDocument& course,
                                               const std::string& languageFolder,
                                               const std::string& criteria) {
    std::vector<dmrCourseHit> hits;
    const std::vector<Operand> operands = Operands(criteria);
    if (operands.empty() || !course.Root()) return hits;

    // Runs joined by NEAR form one group, which joins the result with its first operator.
    std::vector<std::pair<std::string, std::vector<const Operand*>>> groups;
    // "a AND b NEAR c OR d" gives the groups AND{a}, AND{b, c} and OR{d}; a NEAR with no group
    // before it opens a group joined with AND.
    for (const Operand& operand : operands) {
        if (operand.op == "NEAR" && !groups.empty()) {
            groups.back().second.push_back(&operand);
        } else {
            groups.push_back({operand.op == "NEAR" ? "AND" : operand.op, {&operand}});
        }
    }

    for (xmlNodePtr c : ChildElements(course.Root())) {
        if (NodeName(c) != "ezChapter") continue;
        // Chapters without an element for the language folder are skipped.
        xmlNodePtr language = xGetNode(c, languageFolder);
        if (!language) continue;
        const ChapterText chapter = ReadChapter(language);
        bool result = false, first = true;
        uint32_t matches = 0;
        size_t firstMatch = std::string::npos;
        std::vector<std::string> counted;
        for (const auto& [op, members] : groups) {
            std::vector<std::vector<size_t>> found;
            bool in = true;
            for (const Operand* m : members) {
                found.push_back(Occurrences(*m, chapter));
                in = in && !found.back().empty();
                // NOT members and keys already counted add nothing to matches or firstMatch, so a
                // term repeated in the criteria is counted once. firstMatch is a word index.
                if (op == "NOT" ||
                    std::find(counted.begin(), counted.end(), m->key) != counted.end()) {
                    continue;
                }
                counted.push_back(m->key);
                matches += static_cast<uint32_t>(found.back().size());
                if (!found.back().empty()) firstMatch = std::min(firstMatch, found.back().front());
            }
            if (in && found.size() > 1) in = Near(found);
            // The first group sets the result, negated when it is NOT; later groups fold in from
            // left to right with no precedence, so "a OR b AND c" is (a OR b) AND c.
            if (first) {
                result = op == "NOT" ? !in : in;
            } else if (op == "OR") {
                result = result || in;
            } else if (op == "NOT") {
                result = result && !in;
            } else {
                result = result && in;
            }
            first = false;
        }
        // A chapter that passes only through NOT terms has no counted matches and is left out;
        // matches above zero also means firstMatch is a valid word index.
        if (!result || matches == 0) continue;
        dmrCourseHit hit;
        hit.chapter = Attribute(c, "id");
        hit.title = ChapterTitle(language);
        // starts turns the word index firstMatch into the byte offset that Context works with.
        hit.context = Context(chapter, hit.title, chapter.starts[firstMatch]);
        hit.matches = matches;
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::string CourseMarkTerms(const std::string& criteria) {
    std::string terms;
    // Words are joined by single blanks with none at either end; an empty list gives an empty
    // string.
    for (const std::string& word : WordsToMark(criteria)) {
        if (!terms.empty()) terms += ' ';
        terms += word;
    }
    return terms;
}

}  // namespace folia
