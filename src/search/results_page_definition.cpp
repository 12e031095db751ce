#include "search/results_page_definition.h"

#include "support/xml_document.h"

namespace folia {

void ResultsPageDefinition::Save(const std::string& path) const {
    XmlDocument doc = xInitDocument(PageType);
    xmlDocPtr d = doc.get();
    xmlNodePtr root = doc.Root();
    xAddElement(d, root, "initNode");
    xAddElement(d, root, "AssociatedHTMLfileName", AssocHTMLFileName);
    xAddElement(d, root, "AssociatedHTMLrelativePath", AssocHTMLRelativePath);
    xAddElement(d, root, "AssociatedHTMLoriginalSourceFilePath", "");
    xAddElement(d, root, "EZDBid", "");
    xAddElement(d, root, "assocEncrypted", BoolToText(false));
    xAddElement(d, root, "ezHTMLFormElements");
    xmlNodePtr links = xAddElement(d, root, "ezHTMLLinkElements");
    for (const ResultsPageLink& link : HTMLLinkElements) {
        xmlNodePtr e = xAddElement(d, links, "ezHLE");
        xAddElement(d, e, "Link", link.Link);
        xAddElement(d, e, "Text", link.Text);
        xAddElement(d, e, "hasImage", BoolToText(link.hasImage));
        xAddElement(d, e, "ImageSrc", link.ImageSrc);
        xAddElement(d, e, "ImageDescription", link.ImageDescription);
        xAddElement(d, e, "id", link.ID);
        xAddElement(d, e, "customLink", BoolToText(link.isCustomLink));
        xAddElement(d, e, "linkAction", link.LinkAction);
        xAddElement(d, e, "actionData", link.ActionData);
        xAddElement(d, e, "actionData2", link.ActionData2);
    }
    xAddElement(d, root, "ezResultCells");
    xAddElement(d, root, "ezRFS");
    doc.Save(path);
}

}  // namespace folia
