#pragma once
// The frame set: which frames the main window has, what each shows and whether it carries a
// browser pane. File deffset.ezh of the config folder.

#include <string>
#include <vector>

#include "layout/ly_frame.h"

namespace folia {

class UserInterface;

class lyFrameSet {
  public:
    explicit lyFrameSet(lyBrowserFactory factory = {});

    lyFrames& Frames() { return frames_; }
    const lyFrames& Frames() const { return frames_; }
    // The browser of the first frame typed exactly "defaultBrowser"; nullptr when none.
    lyFrameBrowser* DefaultBrowserObject() const;
    // The first frame typed exactly "TOC"; nullptr when none.
    lyFrame* TOCframe() const;
    // The browser of the first frame whose browser is in use and drives pane control `index`.
    lyFrameBrowser* BrowserByAssocIndex(int32_t index) const;

    // Writes the file (path given, else the path of the last Load). The progress window shows
    // "Saving Frame Settings" unless silent. Throws folia::Error when the file cannot be written.
    void Save(const std::string& path, UserInterface* ui, bool silent = false) const;
    // Reads the file into the frames. A missing file gives no frames; a parse error is reported
    // through ui and gives no frames. A frame whose lyfID is already held is skipped; skipped
    // entries and unreadable values are listed in LoadProblems() and reported through ui.
    void Load(const std::string& path, UserInterface* ui);

    const std::string& FilePath() const { return path_; }
    const std::vector<std::string>& LoadProblems() const { return problems_; }

  private:
    lyFrames frames_;
    std::string path_;
    std::vector<std::string> problems_;
};

}  // namespace folia
