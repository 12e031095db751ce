#pragma once
// The layout set: the layouts between which the reader switches with the tab strip. File
// deflyset.ezh of the config folder.

#include <string>
#include <vector>

#include "layout/ly_layout.h"

namespace folia {

class UserInterface;

class lyLayoutSet {
  public:
    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool value) { fullScreen_ = value; }
    lyLayouts& Layouts() { return layouts_; }
    const lyLayouts& Layouts() const { return layouts_; }

    // The layout with that ID; when the set holds none of that ID, its first layout; nullptr
    // for an empty set.
    lyLayout* StartLayout(const std::string& id) const;

    // Writes the file (path given, else the path of the last Load). The progress window shows
    // "Saving Layout Settings" unless silent. Throws folia::Error when it cannot be written.
    void Save(const std::string& path, UserInterface* ui, bool silent = false) const;
    // Reads the file. A missing file gives no layouts; a parse error is reported through ui and
    // gives no layouts. Layouts whose lyLid is already held, and elements whose lyLEid is already
    // held in their layout or whose ID or four numbers are missing or not whole numbers, are
    // skipped; they are listed in LoadProblems() and reported through ui.
    void Load(const std::string& path, UserInterface* ui);

    const std::string& FilePath() const { return path_; }
    const std::vector<std::string>& LoadProblems() const { return problems_; }

  private:
    bool fullScreen_ = false;
    lyLayouts layouts_;
    std::string path_;
    std::vector<std::string> problems_;
};

}  // namespace folia
