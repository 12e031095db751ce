#pragma once
// The dialog that asks the reader for a section or page to jump to (frmJumpTo).

#include <string>

namespace folia {

class lyJumpDialog {
  public:
    virtual ~lyJumpDialog() = default;
    // Shows the dialog with the default text fully selected; returns the text entered, or
    // empty text when the reader cancels.
    virtual std::string zelShow(const std::string& title, const std::string& label,
                                const std::string& defaultText) = 0;
};

}  // namespace folia
