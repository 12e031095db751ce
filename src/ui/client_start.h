#pragma once
// The reader's start-up: which project to open (command line, go-file, CD-ROM search), the
// engine check, the project loader, the splash window, and the main window's start.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "startup/startup_decision.h"
#include "support/user_folders.h"
#include "ui/frm_client.h"
#include "ui/qt_user_interface.h"

namespace folia::ui {

class ClientStart {
  public:
    ClientStart();
    ~ClientStart();

    // The start-up order of the entry routine; returns the process's exit code. `commandLine` is
    // the untrimmed command line.
    int Run(const std::string& commandLine);

    bool CheckBrowserVersion();
    // Loads the project and shows the splash; false when the project cannot be opened.
    bool OpenProject(const std::string& projectFile);
    void ShowSplashAndStart();
    bool FindProjectFile(bool searchProgramFolder);

    // Asks the reader which publication to open when there is none to open: the start window
    // with the choices (the recent publications when none are given) and the file chooser.
    // Returns "" when the reader cancels.
    std::string ChoosePublication(const std::string& message,
                                  const std::vector<std::string>& choices = {});
    // Replaces the start window (tests).
    void SetPublicationChooser(std::function<std::string(const std::string&)> chooser) {
        chooser_ = std::move(chooser);
    }

    frmClient* MainWindow() const { return client_.get(); }
    QtUserInterface& UI() { return ui_; }
    const UserFolders& Folders() const { return folders_; }

  private:
    // The command line names no project file: a folder's project file, or the start window.
    bool OpenFromPath(const StartupDecision& decision);
    // A project that cannot be opened: a message box and a line on stderr, both naming it.
    void TellStartFailure(const std::string& message);

    UserFolders folders_;
    QtUserInterface ui_;
    std::string tempFolder_;
    std::unique_ptr<frmClient> client_;
    std::function<std::string(const std::string&)> chooser_;
};

}  // namespace folia::ui
