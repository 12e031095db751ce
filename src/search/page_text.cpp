/*
 * Pulls the words and the first title out of HTML page bytes by driving a SAX parse whose
 * callbacks share one Extraction record. Each element start and end first flushes the text
 * gathered since the last tag into words, so a word never spans a tag, and then updates counters
 * for open headings and skipped elements. Character data inside a skipped element is dropped,
 * except that the first TITLE's text is kept and returned with its blanks collapsed.
 * ExtractPageText collects the words by passing its vector as the callback context.
 */
#include "search/page_text.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstring>

#include "search/word_characters.h"
#include "support/html_sax.h"

namespace folia {
namespace {

struct Extraction {
    PageWordSink onWord = nullptr;
    PageWordSink onHeadingWord = nullptr;
    void* context = nullptr;
    int headingDepth = 0;  // inside H1 to H6
    std::string pending;   // text since the last tag
    int skipDepth = 0;     // inside script, style, title or textarea
    bool inTitle = false;
    bool titleDone = false;
    std::string title;
};

// Only a two-character name, h or H followed by 1 to 6, counts, so "h7" or "header" is no heading;
// a one-letter "h" stops at its terminating zero.
bool IsHeading(const xmlChar* name) {
    const char* n = reinterpret_cast<const char*>(name);
    return (n[0] == 'h' || n[0] == 'H') && n[1] >= '1' && n[1] <= '6' && n[2] == '\0';
}

// isTitle is set on every call, so callers may test it after a true result; TITLE counts as
// skipped so its text stays out of the words.
bool IsSkipped(const xmlChar* name, bool& isTitle) {
    const char* n = reinterpret_cast<const char*>(name);
    isTitle = strcasecmp(n, "title") == 0;
    return isTitle || strcasecmp(n, "script") == 0 || strcasecmp(n, "style") == 0 ||
           strcasecmp(n, "textarea") == 0;
}

// Called before a tag changes any counter, so text is split into words under the heading state it
// was gathered in: for <h1>ab</h1>, "ab" is flushed at the end tag while headingDepth is still 1.
void Flush(Extraction& x) {
    if (x.pending.empty()) return;
    const bool heading = x.headingDepth > 0 && x.onHeadingWord;
    ForEachWord(x.pending, [&x, heading](std::string_view w) {
        x.onWord(x.context, w);
        if (heading) x.onHeadingWord(x.context, w);
    });
    x.pending.clear();
}

void OnStart(void* ctx, const xmlChar* name, const xmlChar**) {
    auto& x = *static_cast<Extraction*>(ctx);
    Flush(x);
    if (IsHeading(name)) ++x.headingDepth;
    bool isTitle;
    if (IsSkipped(name, isTitle)) {
        ++x.skipDepth;
        // Only the first TITLE starts collecting; titleDone keeps the text of later ones out.
        if (isTitle && !x.titleDone) x.inTitle = true;
    }
}

void OnEnd(void* ctx, const xmlChar* name) {
    auto& x = *static_cast<Extraction*>(ctx);
    Flush(x);
    // The depth test ignores an end tag with no open start, so the counters never go below zero.
    if (IsHeading(name) && x.headingDepth > 0) --x.headingDepth;
    bool isTitle;
    if (IsSkipped(name, isTitle) && x.skipDepth > 0) {
        --x.skipDepth;
        if (isTitle && x.inTitle) {
            x.inTitle = false;
            x.titleDone = true;
        }
    }
}

void OnCharacters(void* ctx, const xmlChar* text, int length) {
    auto& x = *static_cast<Extraction*>(ctx);
    if (x.skipDepth > 0) {
        if (x.inTitle) x.title.append(reinterpret_cast<const char*>(text), length);
        return;
    }
    x.pending.append(reinterpret_cast<const char*>(text), length);
}

std::string CollapseBlanks(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // A run of blanks becomes one space only when something precedes it and a non-blank
            // follows, so leading and trailing blanks vanish: "  a \n b  " gives "a b".
            blank = !out.empty();
        } else {
            if (blank) out += ' ';
            blank = false;
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ExtractPageWords(const std::string& pageBytes, PageWordSink onWord, void* context,
                             PageWordSink onHeadingWord) {
    Extraction x;
    x.onWord = onWord;
    x.onHeadingWord = onHeadingWord;
    x.context = context;
    htmlSAXHandler sax;
    // Zeroing leaves every callback not set below null.
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = OnStart;
    sax.endElement = OnEnd;
    sax.characters = OnCharacters;
    // CDATA blocks take the same path as text, so they give words too, or are dropped inside a
    // skipped element.
    sax.cdataBlock = OnCharacters;
    // A failed parse gives an empty title and skips the last flush.
    if (!ParseHtmlPageWithSax(pageBytes, sax, &x, HTML_PARSE_NOIMPLIED)) return {};
    // Text after the last tag has no tag left to flush it.
    Flush(x);
    return CollapseBlanks(x.title);
}

PageText ExtractPageText(const std::string& pageBytes) {
    PageText page;
    page.title = ExtractPageWords(
        pageBytes,
        [](void* context, std::string_view word) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(word);
        },
        &page.words);
    return page;
}

}  // namespace folia
