#pragma once
// XSL transforms of course pages with libxslt. Style sheets and the documents they read are
// parsed without network access and without expanding entities; a transform may not write
// files, create folders or use the network.

#include <libxml/tree.h>

#include <string>
#include <utility>
#include <vector>

namespace folia {

class UserInterface;

// Transforms input with the style sheet at styleSheetPath; params are passed as text values
// (never evaluated as expressions). The style sheet may include, import and read with
// document() only files inside readableFolder (symbolic links followed); other reads fail. The
// result is serialised as the style sheet's output method asks, in UTF-8. A style sheet that does
// not parse is reported through ui (when given) as a parse error; that and every other failure
// throws folia::Error naming the style sheet.
//
// With startSelect, the transform starts at the nodes that XPath expression selects in input
// (it may use the params as variables) rather than at the document: the style sheet's templates
// are applied to them, and the rest of the document stays reachable from them (parent, root,
// siblings).
std::string TransformWithStyleSheet(const std::string& styleSheetPath,
                                    const std::string& readableFolder, xmlDocPtr input,
                                    const std::vector<std::pair<std::string, std::string>>& params,
                                    UserInterface* ui, const std::string& startSelect = {});

}  // namespace folia
