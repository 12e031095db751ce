/*
 * Builds one link definition from its parts and files it in the collection under its id, so a
 * second link with the same id fails as a duplicate key.
 */
#include "dbpages/ezc_html_link_elements.h"

namespace folia {

ezHTMLLinkElement& ezHTMLLinkElements::Add(const std::string& sLink, const std::string& sText,
                                           bool bHasImage, const std::string& sImageSrc,
                                           const std::string& sImageDescription,
                                           const std::string& id) {
    auto link = std::make_unique<ezHTMLLinkElement>();
    link->Link = sLink;
    link->Text = sText;
    link->hasImage = bHasImage;
    link->ImageSrc = sImageSrc;
    link->ImageDescription = sImageDescription;
    link->ID = id;
    // Insert returns the stored entry, so the caller can fill the fields Add does not take, such
    // as LinkAction and ActionData.
    return Insert(id, std::move(link));
}

}  // namespace folia
