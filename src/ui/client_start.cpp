/*
 * Drives the reader's start. It checks the web engine version and decides from the command line
 * and the go-file which project to open. It loads that project, shows the splash, creates the main
 * window, and then runs the Qt event loop. Run acts on one StartupDecision, and every path that
 * opens something ends in OpenProject. OpenProject makes the instance temp folder, loads the
 * project with its database, replacement-word and signature steps, and calls ShowSplashAndStart.
 * Any failure returns false, and Run then exits with 1 without entering the event loop.
 */
#include "ui/client_start.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

#include "annotations/usg_usr_sig.h"
#include "browse/engine_version.h"
#include "browse/ezc_page_definitions.h"
#include "dbpages/ez_rep_words.h"
#include "dbpages/ezdb_sources.h"
#include "startup/project_settings.h"
#include "startup/startup_decision.h"
#include "startup/startup_flags.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/reader_settings.h"
#include "ui/desktop/desktop_color_scheme.h"
#include "ui/desktop/publication_chooser.h"
#include "ui/desktop/reader_desktop.h"
#include "ui/frm_ez_splash.h"

namespace folia::ui {

ClientStart::ClientStart() : folders_(UserFolders::FromEnvironment()) {
    // The folders are ensured here, so Run can start the debug log in folders_.state.
    folders_.Ensure();
}

ClientStart::~ClientStart() {
    // The main window is destroyed first, so it is gone before the temp folder is removed.
    client_.reset();
    // Empty when no project was opened, because OpenProject makes the folder only when it first
    // runs.
    if (!tempFolder_.empty()) RemoveInstanceTempFolder(tempFolder_);
}

int ClientStart::Run(const std::string& commandLine) {
    // Logging starts first, so every later start-up message reaches the log.
    InitDebugLog(folders_.state);
    ApplicationColorScheme();
    // When the ignorecheck setting is "true", the engine check is skipped and only a notice is
    // shown; otherwise a too-old engine ends the start with exit code 1.
    if (ReaderSettings::Instance().Get("ie", "ignorecheck", "false") == "true") {
        ui_.ShowMessage(kIgnoreCheckMessage, kApplicationTitle, MessageButtons::Ok,
                        MessageIcon::None);
    } else if (!CheckBrowserVersion()) {
        return 1;
    }
    // Recorded before any project loads: true when the program folder holds tbrPLAIN.ezh.
    CurrentStartupFlags().PlainToolbarFile = FileExists(folders_.ProgramFile("tbrPLAIN.ezh"));

    // DecideStartup receives the go-file's text and a file-exists test as a callback.
    StartupDecision decision =
        DecideStartup(commandLine, ffgetFileAsString(folders_.GoFile()),
                      [](const std::string& path) { return FileExists(path); });
    bool started = false;
    switch (decision.action) {
        case StartupAction::OpenProject:
            CurrentStartupFlags().OpenedFromCommandLine = decision.openedFromCommandLine;
            started = OpenProject(decision.path);
            break;
        case StartupAction::SearchCdroms:
            started = FindProjectFile(false);
            break;
        case StartupAction::SearchProgramFolder:
            started = FindProjectFile(true);
            break;
        case StartupAction::EndWithMessage:
            // Without a project to open, the reader is asked for one.
            if (decision.title == kNoProjectTitle) {
                std::string chosen = ChoosePublication(decision.message);
                // If the reader cancels, started stays false and the process exits with 1.
                if (!chosen.empty()) started = OpenProject(chosen);
                break;
            }
            ui_.ShowMessage(decision.message, decision.title, MessageButtons::Ok,
                            MessageIcon::Exclamation);
            break;
        case StartupAction::ChoosePublication:
            started = OpenFromPath(decision);
            break;
        case StartupAction::EndSilently:
            break;
    }
    // Every failed or silent path, EndSilently included, returns 1 here without running the event
    // loop.
    if (!started) return 1;
    return QApplication::exec();
}

std::string ClientStart::ChoosePublication(const std::string& message,
                                           const std::vector<std::string>& choices) {
    // A chooser set for tests replaces the dialog and receives only the message, not the choices.
    if (chooser_) return chooser_(message);
    // With no choices given, the recent publications are offered.
    PublicationChooser chooser(message, choices.empty() ? RecentPublicationsList() : choices);
    return chooser.exec() == QDialog::Accepted ? chooser.Chosen() : std::string();
}

bool ClientStart::OpenFromPath(const StartupDecision& decision) {
    // A folder opens its project file; of several, the reader chooses one.
    const std::string& path = decision.path;
    std::string message = decision.message;
    std::vector<std::string> choices;
    // A path that is not a folder keeps the decision's message and an empty choice list, so the
    // chooser offers the recent publications.
    if (FolderExists(path)) {
        choices = ProjectFilesInFolder(path);
        // Exactly one project file opens at once and counts as opened from the command line; none
        // or several go to the chooser with a message saying which.
        if (choices.size() == 1) {
            CurrentStartupFlags().OpenedFromCommandLine = true;
            return OpenProject(choices[0]);
        }
        message = choices.empty() ? QCoreApplication::translate(
                                        "folia::ui::ClientStart",
                                        "The folder %1 holds no publication project file (.ezp).")
                                        .arg(QString::fromStdString(path))
                                        .toStdString()
                                  : QCoreApplication::translate(
                                        "folia::ui::ClientStart",
                                        "The folder %1 holds several publications. Choose one:")
                                        .arg(QString::fromStdString(path))
                                        .toStdString();
    }
    // A path that is not there is said on the terminal too, and the start window offers the
    // publications the reader can open instead.
    DebugLog(message);
    std::fprintf(stderr, "folia: %s\n", message.c_str());
    std::fflush(stderr);
    std::string chosen = ChoosePublication(message, choices);
    // A cancelled choice returns an empty string and never reaches OpenProject.
    return !chosen.empty() && OpenProject(chosen);
}

void ClientStart::TellStartFailure(const std::string& message) {
    DebugLog(message);
    std::fprintf(stderr, "folia: %s\n", message.c_str());
    std::fflush(stderr);
    ui_.ShowMessage(message, kApplicationTitle, MessageButtons::Ok, MessageIcon::Critical);
}

bool ClientStart::CheckBrowserVersion() {
    std::string version = qWebEngineChromiumVersion();
    if (EngineVersionAdequate(version)) return true;
    // Any answer but Ok ends the start. With Ok, the setup program on the first CD-ROM mount that
    // holds it is launched detached, and the start still ends with false while that setup runs on
    // its own.
    if (ui_.ShowMessage(kUpdateEngineMessage, kUpdateEngineTitle, MessageButtons::OkCancel,
                        MessageIcon::Exclamation) != MessageResult::Ok) {
        return false;
    }
    for (const std::string& mount : CdromMountPoints()) {
        std::string setup = JoinPath(mount, kEngineSetupProgram);
        if (FileExists(setup)) {
            QProcess::startDetached(QString::fromStdString(setup), {});
            return false;
        }
    }
    // No mount holds the setup program, so the message adds the update address instead.
    ui_.ShowMessage(std::string(kNoEngineSetupMessage) + kEngineUpdateAddress, kNoEngineSetupTitle,
                    MessageButtons::Ok, MessageIcon::Exclamation);
    return false;
}

bool ClientStart::OpenProject(const std::string& projectFile) {
    // The temp folder is made once per instance and reused if OpenProject runs again.
    if (tempFolder_.empty()) tempFolder_ = MakeInstanceTempFolder(folders_);
    ProjectLoadSteps steps;
    // The database step captures this to reach ui_; the other steps need no object state.
    steps.loadDatabaseSources = [this](const ProjectSettings& p) { LoadDatabaseSources(p, &ui_); };
    steps.loadReplacementWords = [](const ProjectSettings& p) { LoadReplacementWords(p); };
    steps.loadUserSignature = UserSignatureLoadStep(&ui_);
    try {
        LoadProjectFile(projectFile, tempFolder_, steps, &ui_);
    } catch (const Error& e) {
        TellStartFailure(e.what());
        return false;
    }
    ShowSplashAndStart();
    return true;
}

void ClientStart::ShowSplashAndStart() {
    const ProjectSettings& project = CurrentProject();
    std::string picture = JoinPath(project.ConfigFolder, "ezsplash.ezh");
    // The splash is optional: without ezsplash.ezh in the config folder, the main window starts
    // directly.
    if (FileExists(picture)) {
        SplashOptions options;
        options.durationSeconds = project.SplashScreenDuration;
        options.fill = project.SplashFill;
        options.allowClick = project.SplashScreenAllowClick;
        options.openedFromCommandLine = CurrentStartupFlags().OpenedFromCommandLine;
        frmEZsplash splash;
        splash.ShowSplash(picture, options);
    }
    client_ = std::make_unique<frmClient>(ui_, std::make_shared<ezcPageDefinitions>(&ui_));
    // ui_ is given the main window as its parent before StartProject runs.
    ui_.SetParentWindow(client_.get());
    client_->StartProject();
}

bool ClientStart::FindProjectFile(bool searchProgramFolder) {
    ProjectSearchResult found =
        folia::FindProjectFile(searchProgramFolder, folders_.programFolder, CdromMountPoints());
    // An empty message or title from the search falls back to the missing-library message and the
    // application title.
    if (!found.found) {
        ui_.ShowMessage(found.message.empty() ? kNoLibraryMessage : found.message,
                        found.title.empty() ? kApplicationTitle : found.title, MessageButtons::Ok,
                        MessageIcon::Exclamation);
        return false;
    }
    try {
        // A go-file that cannot be rewritten is only logged; the found project still opens.
        RewriteGoFile(folders_, found.projectFile);
    } catch (const Error& e) {
        DebugLog(e.what());
    }
    return OpenProject(found.projectFile);
}

}  // namespace folia::ui
