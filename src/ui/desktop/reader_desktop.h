#pragma once
// The reader's own desktop commands around a publication: File > Open and Open Recent, resuming
// each publication where its reader left it, page zoom (keys, Ctrl+wheel), dark pages, and the
// status bar's place in the reading order.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "startup/recent_publications.h"

namespace folia {
class lyBrowserObject;
}

namespace folia::ui {

class frmClient;
class QtUserInterface;
class WebEnginePane;

// What the status bar names a page that is not a section of the spine by: its own title, else
// its file name; never the reader's internal address.
QString ShownPageTitle(const QString& title, const QUrl& address);

// The per-user files of the recent list and of the reading positions.
std::string RecentPublicationsFile();
std::string ReadingPositionsFile();
// The per-user file of each publication's recent searches.
std::string RecentSearchesFile();
// True for the address of the full-text results page (a generated file of the temporary folder).
bool IsFullTextResultsPage(const std::string& address);
// The project files of the recent list, the most recent first.
std::vector<std::string> RecentPublicationsList();

class ReaderDesktop : public QObject {
    Q_OBJECT
  public:
    ReaderDesktop(frmClient& window, QtUserInterface& ui);

    // Puts the File and View menus in front of the publication's menus (after every build of
    // the menu bar).
    void AddMenus();
    // The window has started its project: it goes on the recent list, and the reader's last
    // position (layout and zoom at once, the page once the first page has loaded) is taken up.
    void Started();
    // The window closes: the reading position is written.
    void Closing();
    // File > Export Learner's Record and Import Learner's Record (with the file chooser).
    void ExportLearnerRecord();
    void ImportLearnerRecord();

    // Opens another publication. The current one closes and a fresh reader opens the other (the
    // project, its databases and the user's notes are the process's for its whole run); false,
    // after a message, when it cannot be opened. The same publication stays as it is.
    bool OpenPublication(const std::string& projectFile);
    // Asks for a project file with the file chooser and opens it.
    void OpenWithChooser();
    // Replaces the start of the fresh reader (tests): returns false when it fails.
    void SetOpenHook(std::function<bool(const std::string&)> hook) { openHook_ = std::move(hook); }

    // Zoom of every page pane: direction > 0 larger, < 0 smaller, 0 normal size.
    void Zoom(int direction);
    void SetZoom(double factor);
    double ZoomFactor() const { return zoom_; }
    void SetDarkPages(bool dark);
    bool DarkPages() const { return dark_; }
    bool ResumeEnabled() const;
    void SetResumeEnabled(bool on);

    QLabel* PositionLabel() const { return position_; }
    QMenu* FileMenu() const { return file_; }
    QMenu* RecentMenu() const { return recent_; }
    QMenu* ViewMenu() const { return view_; }
    QMenu* HelpMenu() const { return help_; }
    // Help > Keyboard Shortcuts.
    void ShowKeyboardShortcuts();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillRecentMenu();
    // The reader's entries join a publication menu of the same name: in File, Open and Open
    // Recent first and the publication's Exit last.
    void MergeInto(QMenu& publication, QMenu& own);
    void OnPageCompleted(int index, const QString& address);
    // Takes up the stored position once the first page of the default pane has loaded.
    void ResumePage();
    // The course's typed answers and the reading position are stored now.
    void StoreWorkOfThePage();
    void UpdatePositionLabel();
    // The status line of the default pane: the section and its place in the reading order, the
    // range of database records shown, or the number of search matches.
    QString PositionText(lyBrowserObject& main) const;
    // "Records 6-10 of 37" while the browser's pane shows its database results page, else "".
    QString RecordsText(lyBrowserObject& browser) const;
    void ApplyZoom(WebEnginePane* pane);
    void ApplyDarkPages(WebEnginePane* pane);
    // The position of the default pane now, merged into what is known.
    void NotePosition();
    void SavePosition();
    bool IsPagePane(QObject* object) const;

    frmClient& window_;
    QtUserInterface& ui_;
    QMenu* file_;
    QMenu* recent_;
    QMenu* view_;
    QMenu* help_;
    QAction* resumeAction_;
    QAction* darkAction_;
    QLabel* position_;
    QLabel* zoomLabel_;
    std::function<bool(const std::string&)> openHook_;
    std::string project_;
    ReadingPosition current_;
    std::optional<ReadingPosition> pending_;
    double zoom_ = 1.0;
    bool dark_ = false;
    bool started_ = false;
    // Writes the position a moment after the pages stop changing, so that a reader that does
    // not close in order (killed, session ended) still reopens near where it was.
    QTimer saveTimer_;
};

}  // namespace folia::ui
