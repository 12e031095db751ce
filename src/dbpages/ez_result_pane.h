#pragma once
// What the result paging of a browser object needs of its pane: the values of form elements in
// the shown document, and showing a page it generated. The window implements it on the HTML
// engine; folia-tool and the tests implement it headless.

#include <optional>
#include <string>

namespace folia {

class ezResultPane {
  public:
    virtual ~ezResultPane() = default;

    // A property ("value" or "checked") of the element with that id in the shown document, as
    // text (booleans "true"/"false"); empty when the document has no such element (yet).
    virtual std::optional<std::string> ElementProperty(const std::string& id,
                                                       const std::string& property) = 0;
    // Marks the next navigation as one the browser object started itself and navigates the
    // pane to the file.
    virtual void NavigateSelfStarted(const std::string& path) = 0;
};

}  // namespace folia
