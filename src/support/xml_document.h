#pragma once
// Settings documents: every settings and data file is a small XML document in which each
// setting is a child element whose text is the value.

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>

namespace folia {

class UserInterface;

struct XmlParseError {
    int code = 0;
    std::string reason;
    int line = 0;
    int linePos = 0;
    long filePos = 0;
    std::string url;
};

// Owns one libxml2 document. An empty document has no document element.
class XmlDocument {
  public:
    XmlDocument() = default;
    explicit XmlDocument(xmlDocPtr doc) : doc_(doc, &xmlFreeDoc) {}

    xmlDocPtr get() const { return doc_.get(); }
    // The document element, or nullptr for an empty document.
    xmlNodePtr Root() const;
    bool Empty() const { return Root() == nullptr; }
    const std::optional<XmlParseError>& ParseError() const { return parseError_; }
    void SetParseError(XmlParseError e) { parseError_ = std::move(e); }

    // Saves with an XML declaration in UTF-8, through a temporary file and a rename.
    // Throws folia::Error naming the file when it cannot be written.
    void Save(const std::string& path) const;

  private:
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc_{nullptr, &xmlFreeDoc};
    std::optional<XmlParseError> parseError_;
};

// Parses text (bytes) without network access or external entities. A document without an
// encoding declaration that is not valid UTF-8 is read in the project's code page. A document
// whose document type declares an entity is refused with a parse error naming the file and the
// entity, before anything is expanded.
XmlDocument ParseXmlText(const std::string& bytes, const std::string& url);

// Loads a file. A missing file gives an empty document without a message; a parse error, or a
// file larger than limit (read from a publication: see kSettingsFileLimit), is reported once
// through ui (when given) and gives an empty document carrying the error.
XmlDocument xLoadXML(const std::string& path, UserInterface* ui,
                     unsigned long long limit = 64ull << 20);
// The text of the parse error report.
std::string FormatXmlParseError(const XmlParseError& e);

XmlDocument xInitDocument(const std::string& elementName);

// Direct children only, names compared exactly.
xmlNodePtr xGetNode(xmlNodePtr parent, const std::string& name);
bool xNodeExists(xmlNodePtr parent, const std::string& name);
std::string xGetNodeText(xmlNodePtr parent, const std::string& name);
std::string xGetChildText(xmlNodePtr parent, const std::string& name);
// The concatenated text inside a node ("" for nullptr).
std::string NodeText(xmlNodePtr node);
std::string NodeName(xmlNodePtr node);

xmlNodePtr xAddElement(xmlDocPtr doc, xmlNodePtr parent, const std::string& name);
xmlNodePtr xAddElement(xmlDocPtr doc, xmlNodePtr parent, const std::string& name,
                       const std::string& text);
xmlNodePtr xSetNodeText(xmlDocPtr doc, xmlNodePtr parent, const std::string& name,
                        const std::string& text);
xmlNodePtr xFindOrAddKeyed(xmlDocPtr doc, xmlNodePtr parent, const std::string& elementName,
                           const std::string& keyElementName, const std::string& keyValue);

// The element children of a node, in document order (skips text, comments ...).
class ElementRange {
  public:
    class iterator {
      public:
        explicit iterator(xmlNodePtr n) : n_(n) { skip(); }
        xmlNodePtr operator*() const { return n_; }
        iterator& operator++() {
            n_ = n_->next;
            skip();
            return *this;
        }
        bool operator!=(const iterator& o) const { return n_ != o.n_; }

      private:
        void skip() {
            while (n_ && n_->type != XML_ELEMENT_NODE) n_ = n_->next;
        }
        xmlNodePtr n_;
    };
    explicit ElementRange(xmlNodePtr parent) : first_(parent ? parent->children : nullptr) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }

  private:
    xmlNodePtr first_;
};
inline ElementRange ChildElements(xmlNodePtr parent) {
    return ElementRange(parent);
}

// Strict conversions: the empty string gives false / 0; text that is not a valid value throws
// folia::Error with the given context ("file: element") in its message.
bool TextToBool(const std::string& text, const std::string& context = {});
long TextToLong(const std::string& text, const std::string& context = {});
// Optional form: nullopt for text that is not a valid value.
std::optional<bool> ParseBool(const std::string& text);
std::optional<long> ParseLong(const std::string& text);
std::string BoolToText(bool value);  // "True" / "False"

// The trace line for a child a reader does not know.
void TraceUnsupportedNode(const std::string& name, const std::string& path);

}  // namespace folia
