/*
 * Serializes a ResultsPageDefinition into page definition XML by string concatenation: fixed
 * header elements, one ezHLE element per link in vector order, then empty trailing elements.
 * AppendElement writes each named field and passes its text through AppendEscaped. BoolText spells
 * flags as "True" or "False". Save builds the whole document in memory and writes it in one step,
 * replacing any existing file at the path.
 */
#include "search/results_page_definition.h"

#include <fstream>

#include "support/error.h"

namespace folia {
namespace {

// Text as XML character data: markup characters escaped, characters XML does not allow left out.
void AppendEscaped(std::string& out, const std::string& text) {
    // Works byte by byte; bytes of 0x80 and above pass unchanged, so UTF-8 sequences survive
    // intact.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                // Control bytes below 0x20 other than tab, LF and CR are dropped, so a text
                // holding byte 0x01 between "a" and "b" comes out as "ab".
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                    out += c;
        }
    }
}

void AppendElement(std::string& out, const char* name, const std::string& text) {
    out += '<';
    out += name;
    // Empty text gives a self-closing element such as <EZDBid/>, never an empty open and close
    // pair.
    if (text.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    AppendEscaped(out, text);
    out += "</";
    out += name;
    out += '>';
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

// Written as text rather than through a DOM: a results page may hold thousands of links.
void ResultsPageDefinition::Save(const std::string& path) const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + PageType + ">";
    // Reserves about 400 bytes per link on top of the header, so a page with thousands of links
    // does not reallocate again and again.
    out.reserve(256 + HTMLLinkElements.size() * 400);
    out += "<initNode/>";
    AppendElement(out, "AssociatedHTMLfileName", AssocHTMLFileName);
    AppendElement(out, "AssociatedHTMLrelativePath", AssocHTMLRelativePath);
    // This field and EZDBid are always written empty, and assocEncrypted is always False.
    AppendElement(out, "AssociatedHTMLoriginalSourceFilePath", "");
    AppendElement(out, "EZDBid", "");
    AppendElement(out, "assocEncrypted", BoolText(false));
    out += "<ezHTMLFormElements/>\n<ezHTMLLinkElements>\n";
    for (const ResultsPageLink& link : HTMLLinkElements) {
        out += "<ezHLE>";
        AppendElement(out, "Link", link.Link);
        AppendElement(out, "Text", link.Text);
        AppendElement(out, "hasImage", BoolText(link.hasImage));
        AppendElement(out, "ImageSrc", link.ImageSrc);
        AppendElement(out, "ImageDescription", link.ImageDescription);
        AppendElement(out, "id", link.ID);
        AppendElement(out, "customLink", BoolText(link.isCustomLink));
        AppendElement(out, "linkAction", link.LinkAction);
        AppendElement(out, "actionData", link.ActionData);
        AppendElement(out, "actionData2", link.ActionData2);
        out += "</ezHLE>\n";
    }
    out += "</ezHTMLLinkElements>\n<ezResultCells/><ezRFS/></" + PageType + ">\n";
    // trunc replaces any previous definition; binary keeps the "\n" line ends exactly as written.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    // Checked only after close, so a failure to open, write or flush all end in the same error
    // naming the file.
    if (!file) throw Error("The page definition " + path + " cannot be written");
}

}  // namespace folia
