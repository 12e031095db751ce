#pragma once
// The page definition of a generated full-text results page: its link elements and its
// associated page, written in the page definition file grammar.

#include <string>
#include <vector>

namespace folia {

struct ResultsPageLink {
    std::string ID;
    std::string Link;
    std::string Text;
    bool hasImage = false;
    std::string ImageSrc;
    std::string ImageDescription;
    bool isCustomLink = false;
    std::string LinkAction;
    std::string ActionData;
    std::string ActionData2;
};

struct ResultsPageDefinition {
    std::string PageType = "ezHTMLfullTextResultsPage";
    std::string AssocHTMLFileName;
    std::string AssocHTMLRelativePath;
    std::vector<ResultsPageLink> HTMLLinkElements;

    // Writes a fresh definition document (root named after PageType, "initNode" first).
    // Throws folia::Error naming the file when it cannot be written.
    void Save(const std::string& path) const;
};

}  // namespace folia
