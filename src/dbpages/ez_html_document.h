#pragma once
// An off-screen HTML document (libxml2's HTML parser) with the DOM operations the result
// renderer needs: find by id, inner and outer HTML, the innermost last element, attributes,
// relative addresses resolved to a folder, and serialisation in UTF-8.

#include <libxml/HTMLparser.h>

#include <memory>
#include <string>

namespace folia {

class ezHtmlDocument {
  public:
    // Parses page text (UTF-8). An empty text gives an empty page with HTML, HEAD and BODY.
    explicit ezHtmlDocument(const std::string& utf8Text);
    ezHtmlDocument(const ezHtmlDocument&) = delete;
    ezHtmlDocument& operator=(const ezHtmlDocument&) = delete;

    xmlDocPtr Doc() const { return doc_.get(); }
    xmlNodePtr Root() const;
    // The HEAD and BODY elements, created when the page has none.
    xmlNodePtr Head();
    xmlNodePtr Body();

    // The first element in document order below (and including) `from` whose id is `id`.
    static xmlNodePtr FindById(xmlNodePtr from, const std::string& id);
    xmlNodePtr FindById(const std::string& id) const { return FindById(Root(), id); }

    std::string InnerHTML(xmlNodePtr node) const;
    std::string OuterHTML(xmlNodePtr node) const;
    void SetInnerHTML(xmlNodePtr node, const std::string& html);
    // Replaces the node by the markup (an empty text removes it). The node is freed.
    void SetOuterHTML(xmlNodePtr node, const std::string& html);
    void RemoveChildren(xmlNodePtr node);
    // Sets the inner HTML of the innermost last element: descends through last children while
    // the last child is an element (not a text node).
    void SetDeepestContent(xmlNodePtr node, const std::string& html);

    xmlNodePtr NewElement(const std::string& name);
    static void SetAttribute(xmlNodePtr node, const std::string& name, const std::string& value);
    static std::string Attribute(xmlNodePtr node, const std::string& name);

    // Rewrites relative addresses (href, src, background, action, lowsrc, data) as addresses
    // under folder.
    void ResolveRelativeAddresses(const std::string& folder);

    // The whole document as UTF-8 HTML with a charset declaration.
    std::string Serialize() const;

  private:
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc_{nullptr, &xmlFreeDoc};
};

}  // namespace folia
