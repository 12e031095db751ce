#pragma once
// Link definitions of a page definition: links that run a link action when followed.

#include <string>

#include "dbpages/ezc_keyed_list.h"

namespace folia {

class ezHTMLLinkElement {
  public:
    std::string ID;
    std::string Link;
    std::string Text;
    bool hasImage = false;
    std::string ImageSrc;
    std::string ImageDescription;
    bool isCustomLink = false;
    std::string LinkAction;  // "action_GoToSpineLeaf", "action_GoToResultsPage" ...
    std::string ActionData;
    std::string ActionData2;
};

class ezHTMLLinkElements : public ezcKeyedList<ezHTMLLinkElement> {
  public:
    ezHTMLLinkElement& Add(const std::string& sLink, const std::string& sText, bool bHasImage,
                           const std::string& sImageSrc, const std::string& sImageDescription,
                           const std::string& id);
};

}  // namespace folia
