#include "spine/page_images.h"

#include <libxml/HTMLparser.h>

#include <algorithm>

#include "support/html_text.h"
#include "support/text.h"

namespace folia {

namespace {

void Collect(xmlNodePtr node, std::vector<std::string>& out) {
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && n->name &&
            EqualsIgnoreCaseAscii(reinterpret_cast<const char*>(n->name), "img")) {
            if (xmlChar* src = xmlGetProp(n, BAD_CAST "src")) {
                std::string value = TrimBlanks(reinterpret_cast<const char*>(src));
                xmlFree(src);
                value = StripRelativeLinkPrefix(value);
                size_t cut = value.find_first_of("?#");
                if (cut != std::string::npos) value.resize(cut);
                bool elsewhere = value.empty() || value.find("://") != std::string::npos ||
                                 StartsWith(ToLowerAscii(value), "data:") || value[0] == '/' ||
                                 value[0] == '\\';
                if (!elsewhere && std::find(out.begin(), out.end(), value) == out.end())
                    out.push_back(value);
            }
        }
        if (n->children) Collect(n->children, out);
    }
}

}  // namespace

std::vector<std::string> PageImageSources(const std::string& html) {
    std::vector<std::string> sources;
    htmlDocPtr doc = htmlReadMemory(
        html.data(), static_cast<int>(html.size()), nullptr, nullptr,
        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER);
    if (!doc) return sources;
    Collect(xmlDocGetRootElement(doc), sources);
    xmlFreeDoc(doc);
    return sources;
}

}  // namespace folia
