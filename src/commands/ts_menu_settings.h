#pragma once
// The publication's menus and toolbar buttons: file defts.tbx of the config folder.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/ts_menu.h"

namespace folia {

class UserInterface;

class tsMenuSettings {
  public:
    tsMenus& Menus() { return menus_; }
    const tsMenus& Menus() const { return menus_; }

    std::string Position;  // "TOP", "BOTTOM", "LEFT" or "RIGHT"
    std::string BKGtype;   // "IMAGE", "COLOR" or "NONE"
    int32_t bkgColorRed = 0;
    int32_t bkgColorGreen = 0;
    int32_t bkgColorBlue = 0;
    bool ShowButtonText = false;
    int32_t MaskRed = 0;
    int32_t MaskGreen = 0;
    int32_t MaskBlue = 0;

    // Reads the file, adding to the menus already held. A missing file adds nothing; a parse
    // error is reported through ui. A malformed value never fails the load: it keeps its default
    // (an ID or order of 0 then takes the next free one), and a menu or entry whose ID is already
    // held is skipped; both are listed in LoadProblems() and reported through ui.
    void Load(const std::string& path, UserInterface* ui);
    // Writes the whole model to the path given, else the path of the last Load, else defts.tbx in
    // the current project's config folder. The progress window shows "Saving Menu Settings"
    // unless silent. Throws folia::Error when the file cannot be written.
    void Save(const std::string& path, UserInterface* ui, bool silent = false) const;
    // True when any menu is shown or any entry is a toolbar button.
    bool GetShow() const;

    const std::string& FilePath() const { return path_; }
    const std::vector<std::string>& LoadProblems() const { return problems_; }

  private:
    tsMenus menus_;
    std::string path_;
    std::vector<std::string> problems_;
};

}  // namespace folia
