#pragma once
// The browser object as the full-text result walk sees it: results open leaves of its current
// spine, and opening one ends the pane's database result mode.

#include <string>

#include "search/full_text_result_navigation.h"

namespace folia {

class lyBrowserObject;

class lyFullTextHost : public FullTextResultHost {
  public:
    explicit lyFullTextHost(lyBrowserObject& browser) : browser_(browser) {}

    std::string CurrentSpineFileName() const override;
    bool ShowResultLeaf(const std::string& leafReference) override;
    void EndDatabaseResultMode() override;

  private:
    lyBrowserObject& browser_;
};

}  // namespace folia
