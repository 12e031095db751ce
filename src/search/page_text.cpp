#include "search/page_text.h"

#include <libxml/HTMLparser.h>

#include <cstring>

#include "search/word_characters.h"
#include "support/code_page.h"

namespace folia {
namespace {

struct Extraction {
    PageText page;
    std::string pending;  // text since the last tag
    int skipDepth = 0;    // inside script, style, title or textarea
    bool inTitle = false;
    bool titleDone = false;
    std::string title;
};

bool IsSkipped(const xmlChar* name, bool& isTitle) {
    const char* n = reinterpret_cast<const char*>(name);
    isTitle = strcasecmp(n, "title") == 0;
    return isTitle || strcasecmp(n, "script") == 0 || strcasecmp(n, "style") == 0 ||
           strcasecmp(n, "textarea") == 0;
}

void Flush(Extraction& x) {
    if (x.pending.empty()) return;
    for (std::string_view w : SplitWords(x.pending)) x.page.words.emplace_back(w);
    x.pending.clear();
}

void OnStart(void* ctx, const xmlChar* name, const xmlChar**) {
    auto& x = *static_cast<Extraction*>(ctx);
    Flush(x);
    bool isTitle;
    if (IsSkipped(name, isTitle)) {
        ++x.skipDepth;
        if (isTitle && !x.titleDone) x.inTitle = true;
    }
}

void OnEnd(void* ctx, const xmlChar* name) {
    auto& x = *static_cast<Extraction*>(ctx);
    Flush(x);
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

PageText ExtractPageText(const std::string& pageBytes) {
    std::string utf8 = PageTextToUtf8(pageBytes);
    Extraction x;
    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = OnStart;
    sax.endElement = OnEnd;
    sax.characters = OnCharacters;
    sax.cdataBlock = OnCharacters;
    htmlParserCtxtPtr ctxt =
        htmlCreatePushParserCtxt(&sax, &x, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!ctxt) return {};
    htmlCtxtUseOptions(ctxt, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                 HTML_PARSE_IGNORE_ENC | HTML_PARSE_NOIMPLIED);
    htmlParseChunk(ctxt, utf8.data(), static_cast<int>(utf8.size()), 1);
    htmlFreeParserCtxt(ctxt);
    Flush(x);
    x.page.title = CollapseBlanks(x.title);
    return std::move(x.page);
}

}  // namespace folia
