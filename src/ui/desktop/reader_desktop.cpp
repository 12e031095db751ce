/*
 * Adds the reader's own File, View and Help menus and status bar fields to the publication window,
 * and keeps per-publication state across runs: the recent publications, the reading position with
 * its zoom and layout, and the recent searches, each in a file under the user's folders. Started
 * must run once the publication is open. It loads the stored position into pending_, and
 * ResumePage uses that either at once or when OnPageCompleted reports the main pane's next load.
 * Every completed page updates current_ through NotePosition and restarts a single-shot timer that
 * writes it with SavePosition. Closing writes everything one last time and clears started_, after
 * which page events and wheel zoom are ignored.
 */
#include "ui/desktop/reader_desktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWheelEvent>

#include "browse/address_parts.h"
#include "browse/ly_browser_object.h"
#include "browse/ly_reading_order.h"
#include "dbpages/ez_result_paging.h"
#include "search/full_text_search.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/reader_settings.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "ui/accessibility/accessible_names.h"
#include "ui/accessibility/keyboard_shortcuts.h"
#include "ui/annotations/window_annotations.h"
#include "ui/desktop/learner_record_files.h"
#include "ui/desktop/publication_chooser.h"
#include "ui/frm_client.h"
#include "ui/plain_text.h"
#include "ui/qt_user_interface.h"
#include "ui/web_engine_pane.h"

namespace folia::ui {

namespace {

// Every reader setting here (resume, dark pages) is stored under this section of ReaderSettings.
constexpr const char* kSettingsSection = "Reader";
// The name given to the injected page script, so ApplyDarkPages can find and remove an earlier
// copy before it adds one.
constexpr const char* kDarkScriptName = "folia-dark-pages";

// Dark pages: the page is inverted with its hues kept, and pictures are inverted back. Only on
// the screen: printing and the print preview lay the page out for print, where it stays as the
// publisher made it, and the screen never shows the light page in between.
const char* const kDarkOn =
    "(function(){var id='folia-dark-pages';if(document.getElementById(id))return;"
    "var s=document.createElement('style');s.id=id;"
    "s.textContent='@media screen{html{filter:invert(1) hue-rotate(180deg);background:#fff}"
    "img,video,picture,canvas,object,embed{filter:invert(1) hue-rotate(180deg)}}';"
    "(document.head||document.documentElement).appendChild(s);})()";
// Removes the style element that kDarkOn added from a page already on screen when dark pages are
// turned off.
const char* const kDarkOff =
    "(function(){var s=document.getElementById('folia-dark-pages');if(s)s.remove();})()";

// Values are stored as the text "true" or "false"; anything other than "true" reads as off, and a
// missing key yields the fallback.
bool SettingOn(const char* key, bool fallback) {
    std::string value =
        ReaderSettings::Instance().Get(kSettingsSection, key, fallback ? "true" : "false");
    return value == "true";
}

void StoreSetting(const char* key, bool on) {
    ReaderSettings::Instance().Set(kSettingsSection, key, on ? "true" : "false");
    // A failed save is only logged and is never shown to the reader.
    try {
        ReaderSettings::Instance().Save();
    } catch (const Error& e) {
        DebugLog(e.what());
    }
}

// The path of a file below the library folder, relative to it; "" for a file outside it.
std::string LibraryRelative(const std::string& path) {
    const std::string& library = CurrentProject().LibraryFolder;
    // At least one character must follow the separator. For example, with library "/lib", the path
    // "/lib/ch1.htm" gives "ch1.htm", while "/lib/" and "/library/x" both give "".
    if (library.empty() || path.size() <= library.size() + 1 || !StartsWith(path, library + "/")) {
        return {};
    }
    return path.substr(library.size() + 1);
}

}  // namespace

QString ShownPageTitle(const QString& title, const QUrl& address) {
    // The engine gives the address as the title of a page without one.
    const bool own = !title.trimmed().isEmpty() && title != address.toString() &&
                     title != address.toDisplayString() &&
                     !title.startsWith(address.scheme() + ':');
    if (own) return title.trimmed();
    return QFileInfo(address.path()).fileName();
}

bool IsFullTextResultsPage(const std::string& address) {
    // The full-text results page is written to the temporary folder under this name.
    const std::string& temp = CurrentProject().TempFolder;
    const std::string page = AddressPath(address);
    // The page must sit directly in the temporary folder and its file name must start with the
    // prefix; an empty temporary folder never matches.
    return !temp.empty() && FolderOf(page) == temp &&
           StartsWith(LastSegment(page), "fulltextsearch_result");
}

std::string RecentPublicationsFile() {
    return JoinPath(UserFolders::FromEnvironment().config, "recent.txt");
}

std::string ReadingPositionsFile() {
    return JoinPath(UserFolders::FromEnvironment().data, "positions.txt");
}

std::string RecentSearchesFile() {
    return JoinPath(UserFolders::FromEnvironment().data, "searches.txt");
}

// Read from the file on every call, not kept between calls.
std::vector<std::string> RecentPublicationsList() {
    RecentPublications recent;
    recent.Load(RecentPublicationsFile());
    return recent.Items();
}

// The menus and labels are given the window as their parent, as is this object, so they live as
// long as the window.
ReaderDesktop::ReaderDesktop(frmClient& window, QtUserInterface& ui)
    : QObject(&window),
      window_(window),
      ui_(ui),
      file_(new QMenu(tr("&File"), &window)),
      recent_(new QMenu(tr("Open &Recent"), &window)),
      view_(new QMenu(tr("&View"), &window)),
      help_(new QMenu(tr("&Help"), &window)),
      position_(new QLabel(&window)),
      zoomLabel_(new QLabel(&window)) {
    MakePlain(position_);
    MakePlain(zoomLabel_);
    file_->setObjectName(QStringLiteral("mnuReaderFile"));
    recent_->setObjectName(QStringLiteral("mnuOpenRecent"));
    view_->setObjectName(QStringLiteral("mnuReaderView"));
    help_->setObjectName(QStringLiteral("mnuReaderHelp"));
    // A publication menu of the same name takes the reader's entries: its English name or the
    // name in the reader's language.
    file_->setProperty("sourceTitle", QStringLiteral("File"));
    view_->setProperty("sourceTitle", QStringLiteral("View"));
    help_->setProperty("sourceTitle", QStringLiteral("Help"));
    // The actions belong to the window too, so that their keys work while the publication's
    // menu settings hide the menu bar.
    auto add = [this](QMenu* menu, const QString& text, const QString& name,
                      const QList<QKeySequence>& keys, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        action->setShortcuts(keys);
        // WindowShortcut makes the keys work wherever the focus is inside this window.
        action->setShortcutContext(Qt::WindowShortcut);
        window_.addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(file_, tr("&Open..."), QStringLiteral("actOpen"), {QKeySequence::Open},
        [this] { OpenWithChooser(); });
    file_->addMenu(recent_);
    recent_->setToolTipsVisible(true);
    connect(recent_, &QMenu::aboutToShow, this, &ReaderDesktop::FillRecentMenu);
    file_->addSeparator();
    // The checkable action's triggered(bool) passes the new checked state straight to
    // SetResumeEnabled.
    resumeAction_ = add(file_, tr("Reopen Publications &Where They Were Left"),
                        QStringLiteral("actResume"), {}, [this](bool on) { SetResumeEnabled(on); });
    resumeAction_->setCheckable(true);
    resumeAction_->setChecked(ResumeEnabled());
    file_->addSeparator();
    add(file_, tr("&Export Learner's Record..."), QStringLiteral("actExportLearnerRecord"), {},
        [this] { ExportLearnerRecord(); });
    add(file_, tr("&Import Learner's Record..."), QStringLiteral("actImportLearnerRecord"), {},
        [this] { ImportLearnerRecord(); });

    // Ctrl+= is a second key for zooming in, beside the platform's standard key.
    add(view_, tr("Zoom &In"), QStringLiteral("actZoomIn"),
        {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { Zoom(1); });
    add(view_, tr("Zoom &Out"), QStringLiteral("actZoomOut"), {QKeySequence::ZoomOut},
        [this] { Zoom(-1); });
    add(view_, tr("&Normal Size"), QStringLiteral("actZoomReset"),
        {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { Zoom(0); });
    view_->addSeparator();
    // Read before the action is made, so the check mark starts in the stored state; the default is
    // off.
    dark_ = SettingOn("DarkPages", false);
    darkAction_ = add(view_, tr("&Dark Pages"), QStringLiteral("actDarkPages"), {},
                      [this](bool on) { SetDarkPages(on); });
    darkAction_->setCheckable(true);
    darkAction_->setChecked(dark_);

    add(help_, tr("&Keyboard Shortcuts"), QStringLiteral("actKeyboardShortcuts"), {},
        [this] { ShowKeyboardShortcuts(); });

    position_->setObjectName(QStringLiteral("lblPosition"));
    zoomLabel_->setObjectName(QStringLiteral("lblZoom"));
    // Stretch 1 gives the position label the free width. The zoom label is a permanent widget at
    // the right, so status messages do not cover it, though they do cover the position label while
    // they show.
    window_.statusBar()->addWidget(position_, 1);
    window_.statusBar()->addPermanentWidget(zoomLabel_);
    window_.statusBar()->setSizeGripEnabled(true);
    SetAccessibleText(window_.statusBar(), tr("Status"));
    SetAccessibleText(zoomLabel_, tr("Zoom"));
    connect(&window_, &frmClient::pageCompleted, this, &ReaderDesktop::OnPageCompleted);
    saveTimer_.setSingleShot(true);
    // The position is written two seconds after the last page load or zoom change, so quick page
    // turns cause a single write.
    saveTimer_.setInterval(2000);
    connect(&saveTimer_, &QTimer::timeout, this, &ReaderDesktop::SavePosition);
    // An application-wide filter, so Ctrl+wheel over any widget inside a page pane reaches
    // eventFilter; Closing removes it.
    qApp->installEventFilter(this);
}

void ReaderDesktop::AddMenus() {
    QMenuBar* bar = window_.menuBar();
    // Captured before anything is inserted, so File and then View both land before the
    // publication's first menu, in that order.
    QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
    auto caption = [](const QString& text) { return QString(text).remove(QLatin1Char('&')); };
    // Each reader menu merges into a publication menu whose caption, with its & markers removed,
    // matches either the translated title or the English sourceTitle. With no match, Help goes at
    // the end of the bar and the others go before the first menu.
    for (QMenu* own : {file_, view_, help_}) {
        // A publication menu of the same name takes the reader's entries after its own.
        QMenu* same = nullptr;
        for (QAction* action : bar->actions()) {
            const QString title = action->menu() ? caption(action->menu()->title()) : QString();
            // The reader's own menu, if already on the bar, is never taken as its own namesake.
            if (action->menu() && action->menu() != own &&
                (title == caption(own->title()) ||
                 title == own->property("sourceTitle").toString())) {
                same = action->menu();
                break;
            }
        }
        if (same) {
            MergeInto(*same, *own);
        } else if (own == help_) {
            // Help stays the last menu.
            bar->addMenu(own);
        } else {
            bar->insertMenu(first, own);
        }
    }
    // The bar starts with File, whoever made it.
    QList<QAction*> menus = bar->actions();
    // The first menu captioned File, translated or in English, moves to the front. The list is a
    // copy taken before the loop because the bar changes inside it, and the loop stops after the
    // first match.
    for (QAction* action : menus) {
        if (action->menu() && (caption(action->menu()->title()) == caption(file_->title()) ||
                               caption(action->menu()->title()) == QLatin1String("File"))) {
            if (action != menus.first()) {
                bar->removeAction(action);
                bar->insertAction(menus.first(), action);
            }
            break;
        }
    }
}

void ReaderDesktop::MergeInto(QMenu& publication, QMenu& own) {
    QList<QAction*> entries = own.actions();
    QAction* top = publication.actions().isEmpty() ? nullptr : publication.actions().first();
    // For File, Open goes in front of the publication's first entry, followed by Open Recent and a
    // separator. Both are then dropped from entries so they are not appended again below.
    if (&own == file_) {
        // Open and Open Recent come first, the publication's entries after them, Exit last.
        publication.insertAction(top, entries.value(0));
        publication.insertMenu(top, recent_);
        publication.insertSeparator(top);
        entries.removeAt(0);
        entries.removeOne(recent_->menuAction());
    }
    QAction* exit = nullptr;
    for (QAction* action : publication.actions()) {
        // The quit entry is recognised by its data "DO_QUIT"; with several, the last one found is
        // moved to the very end.
        if (action->data().toString() == QLatin1String("DO_QUIT")) exit = action;
    }
    if (exit) publication.removeAction(exit);
    // Nothing is appended when the reader's menu holds only a separator. A leading separator is
    // skipped because one was just added.
    if (!entries.isEmpty() && !(entries.size() == 1 && entries[0]->isSeparator())) {
        publication.addSeparator();
        for (QAction* action : entries) {
            if (!(action->isSeparator() && action == entries.first()))
                publication.addAction(action);
        }
    }
    if (exit) {
        publication.addSeparator();
        publication.addAction(exit);
    }
}

void ReaderDesktop::ShowKeyboardShortcuts() {
    KeyboardShortcutsDialog dialog(window_);
    dialog.exec();
}

void ReaderDesktop::FillRecentMenu() {
    // Rebuilt each time the menu is about to show, so titles and missing-file states are current;
    // clear deletes the menu-owned actions together with their connections.
    recent_->clear();
    std::vector<std::string> files = RecentPublicationsList();
    for (const std::string& file : files) {
        QFileInfo info(QString::fromStdString(file));
        // A title of the publication's own is text, never a mnemonic marker.
        QString title = PublicationTitle(file);
        // For example, "Q&A" becomes "Q&&A" and shows with its ampersand.
        QAction* action = recent_->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setToolTip(PlainToolTip(info.absolutePath()));
        // A missing file stays listed but disabled, as in PublicationChooser.
        action->setEnabled(FileExists(file));
        connect(action, &QAction::triggered, this, [this, file] { OpenPublication(file); });
    }
    if (files.empty()) recent_->addAction(tr("(none)"))->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Opening

void ReaderDesktop::OpenWithChooser() {
    // The file dialog starts in the folder of the open publication.
    std::string file = AskForProjectFile(&window_, project_);
    if (!file.empty()) OpenPublication(file);
}

bool ReaderDesktop::OpenPublication(const std::string& projectFile) {
    RecentPublications recent;
    recent.Load(RecentPublicationsFile());
    // A vanished file is taken out of the recent list before the message, so it is not offered
    // again.
    if (!FileExists(projectFile)) {
        recent.Remove(projectFile);
        try {
            recent.Save();
        } catch (const Error& e) {
            DebugLog(e.what());
        }
        ui_.ShowMessage(tr("The project file %1 does not exist.")
                            .arg(QString::fromStdString(projectFile))
                            .toStdString(),
                        kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    // Asking for the publication already open only brings this window forward, judged by
    // ProjectIdentity rather than by the path text.
    if (!project_.empty() && ProjectIdentity(projectFile) == ProjectIdentity(project_)) {
        window_.activateWindow();
        return true;
    }
    DebugLog("Opening the publication " + projectFile + " in a fresh reader");
    // Written before the other reader starts, because this window quits afterwards.
    SavePosition();
    // When openHook_ is set, it replaces starting a new process of this executable with the
    // project file as its only argument.
    const bool started = openHook_
                             ? openHook_(projectFile)
                             : QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                                       {QString::fromStdString(projectFile)});
    if (!started) {
        ui_.ShowMessage(tr("The reader could not be started for %1.")
                            .arg(QString::fromStdString(projectFile))
                            .toStdString(),
                        kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    // This window closes once the command that asked for it has returned.
    window_.tmrQuit().start();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Resume

bool ReaderDesktop::ResumeEnabled() const {
    return SettingOn("Resume", true);
}

void ReaderDesktop::SetResumeEnabled(bool on) {
    // Stored at once; setChecked keeps the action in step when this is called from outside the
    // menu.
    StoreSetting("Resume", on);
    resumeAction_->setChecked(on);
}

void ReaderDesktop::Started() {
    // Takes the project from CurrentProject and sets started_, which unlocks page handling, timed
    // saves and wheel zoom.
    project_ = CurrentProject().ProjectFile;
    started_ = true;
    // The publication's recent searches of earlier runs.
    RecentSearchStore searches;
    searches.Load(RecentSearchesFile());
    std::vector<std::pair<std::string, std::string>> kept;
    for (const StoredSearch& search : searches.Find(project_))
        kept.emplace_back(search.criteria, search.publicationData);
    // Only this publication's stored searches are given to the search component.
    if (!kept.empty()) FullTextSearchComponent().SetRecentSearches(kept);
    RecentPublications recent;
    recent.Load(RecentPublicationsFile());
    recent.Add(project_);
    try {
        recent.Save();
    } catch (const Error& e) {
        DebugLog(e.what());
    }
    ReadingPositions positions;
    positions.Load(ReadingPositionsFile());
    std::optional<ReadingPosition> stored = positions.Find(project_);
    // Kept as current_ even when resuming is off, so the fields the next NotePosition leaves alone
    // keep their stored values.
    if (stored) current_ = *stored;
    if (stored && ResumeEnabled()) {
        zoom_ = stored->zoom;
        QTabBar* tabs = window_.tabLayouts();
        // The layout is switched only if one is stored, differs from the current layout and still
        // exists in the layout set. The tab is selected with its signals blocked, and ChangeLayout
        // then does the switch.
        if (!stored->layoutID.empty() && window_.CurrentLayout() &&
            stored->layoutID != window_.CurrentLayout()->ID() && window_.LayoutSet() &&
            window_.LayoutSet()->Layouts().item(stored->layoutID)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabData(i).toString().toStdString() == stored->layoutID) {
                    QSignalBlocker block(tabs);
                    tabs->setCurrentIndex(i);
                }
            }
            window_.ChangeLayout(stored->layoutID);
        }
        // The page itself is opened by ResumePage, either at the end of this method or when the
        // main pane finishes its next load.
        pending_ = stored;
    } else if (stored) {
        // Resuming is off: the publication starts as published, at normal size.
        current_.zoom = 1.0;
    }
    // Panes that already exist get the zoom and dark pages now; the dark script stays in each
    // page's collection for later loads.
    for (int i = 0; i < window_.BrowserPaneCount(); ++i) {
        ApplyZoom(window_.wbStandard(i));
        ApplyDarkPages(window_.wbStandard(i));
    }
    // Rounded to the nearest percent, e.g. 0.9 shows "Zoom 90%"; at normal size the label is
    // empty.
    zoomLabel_->setText(zoom_ == 1.0 ? QString()
                                     : tr("Zoom %1%").arg(static_cast<int>(zoom_ * 100 + 0.5)));
    // The first page may have loaded already.
    lyBrowserObject* main = window_.DefaultBrowserObject();
    WebEnginePane* pane = main ? window_.wbStandard(main->AssocBrowserControlIndex()) : nullptr;
    // OnPageCompleted ignored any load that finished before started_ was set, so that load's work
    // is done here.
    if (pane && !pane->Loading() && pane->LoadsFinished() > 0) {
        NotePosition();
        UpdatePositionLabel();
        ResumePage();
    }
}

void ReaderDesktop::ResumePage() {
    if (!pending_) return;
    ReadingPosition target = *pending_;
    // Cleared before any navigation, so the completion of the page it opens does not resume a
    // second time.
    pending_.reset();
    lyBrowserObject* main = window_.DefaultBrowserObject();
    if (!main) return;
    if (main->Runtime()) {
        // A course resumes at the chapter its reader left.
        if (!target.libraryPage.empty()) main->Runtime()->ResumeAt(target.libraryPage);
        return;
    }
    // A leaf position needs both a positive leaf ID and its spine file. A different spine is set
    // up first, and resuming stops quietly if that file is gone or cannot be set up.
    if (target.leafID > 0 && !target.spineFile.empty()) {
        if (target.spineFile != main->CurrentSpineFileName()) {
            const std::string spineFile =
                JoinPath(CurrentProject().LibraryFolder, target.spineFile);
            if (!FileExists(spineFile) || !main->spiSetupCurrent(target.spineFile)) return;
        }
        ezSpine* spine = main->SpineCurrent();
        // The leaf is looked up by numeric ID in the spine now current; a missing leaf is only
        // logged.
        ezLeafPtr leaf = spine ? spine->AllLeaves().ItemByID(target.leafID) : nullptr;
        if (!leaf) {
            DebugLog("The leaf " + std::to_string(target.leafID) + " the reader left " + project_ +
                     " at is no longer in " + target.spineFile);
            return;
        }
        // Going to the leaf already shown is skipped.
        if (leaf != main->ShownLeaf()) main->actionGoToThisLeaf(leaf, false);
    } else if (!target.libraryPage.empty()) {
        // A library page is opened only if its file exists below the library folder.
        if (FileExists(JoinPath(CurrentProject().LibraryFolder, target.libraryPage))) {
            main->LoadPage(target.libraryPage);
        }
    }
}

void ReaderDesktop::NotePosition() {
    lyBrowserObject* main = window_.DefaultBrowserObject();
    if (!main) return;
    // For a course, the runtime's resume link is the position; an empty link leaves the earlier
    // position as it was.
    if (main->Runtime()) {
        const std::string link = main->Runtime()->ResumeLink();
        if (!link.empty()) {
            current_.libraryPage = link;
            current_.leafID = 0;
            current_.spineFile.clear();
        }
        return;
    }
    // A shown leaf takes precedence: it records the spine file and the ID and clears the page, so
    // only one kind of position is set at a time.
    if (const ezLeafPtr& leaf = main->ShownLeaf()) {
        current_.spineFile = main->CurrentSpineFileName();
        current_.leafID = leaf->NumericID();
        current_.libraryPage.clear();
    } else {
        const auto& entries = main->History().Entries();
        // The current history entry counts back from the newest. With 5 entries and a back offset
        // of 1 it is index 3; an index outside the list is ignored.
        const long at = static_cast<long>(entries.size()) - 1 - main->History().BackOffset();
        if (at >= 0 && at < static_cast<long>(entries.size()) &&
            entries[static_cast<size_t>(at)].PageType == "LIBPAGE") {
            std::string page = entries[static_cast<size_t>(at)].Value;
            // Kept relative to the library folder, so a moved publication resumes too.
            std::string relative = LibraryRelative(page);
            current_.libraryPage = relative.empty() ? page : relative;
            current_.leafID = 0;
            current_.spineFile.clear();
        }
        // Other pages (results, generated pages) keep the position of the last leaf or page.
    }
}

void ReaderDesktop::SavePosition() {
    // Does nothing before Started or after Closing.
    if (!started_ || project_.empty()) return;
    NotePosition();
    if (lyLayout* layout = window_.CurrentLayout()) current_.layoutID = layout->ID();
    current_.zoom = zoom_;
    ReadingPositions positions;
    // The file is loaded before Put, so the rewrite keeps what it holds for other publications.
    positions.Load(ReadingPositionsFile());
    positions.Put(project_, current_);
    try {
        positions.Save();
    } catch (const Error& e) {
        DebugLog(e.what());
    }
}

void ReaderDesktop::StoreWorkOfThePage() {
    lyBrowserObject* main = window_.DefaultBrowserObject();
    // ProjectClosing lets the course runtime store its work, which ExportLearnerRecordTo expects
    // its caller to have done.
    if (main && main->Runtime()) main->Runtime()->ProjectClosing();
    SavePosition();
}

void ReaderDesktop::ExportLearnerRecord() {
    StoreWorkOfThePage();
    const QString path = QFileDialog::getSaveFileName(&window_, tr("Export Learner's Record"),
                                                      SuggestedLearnerRecordPath(),
                                                      tr("Learner's records (*.json)"));
    // Without a window manager nobody hands the keyboard back once the chooser is gone.
    window_.activateWindow();
    if (path.isEmpty()) return;
    // An empty result means success; otherwise it is the message to show.
    const QString problem = ExportLearnerRecordTo(path, ui_);
    if (!problem.isEmpty()) {
        QMessageBox::warning(&window_, tr("Export Learner's Record"), problem);
        return;
    }
    window_.statusBar()->showMessage(tr("The learner's record is in %1").arg(path), 8000);
}

void ReaderDesktop::ImportLearnerRecord() {
    StoreWorkOfThePage();
    const QString path =
        QFileDialog::getOpenFileName(&window_, tr("Import Learner's Record"), QDir::homePath(),
                                     tr("Learner's records (*.json)"));
    // Without a window manager nobody hands the keyboard back once the chooser is gone.
    window_.activateWindow();
    if (path.isEmpty()) return;
    try {
        LearnerRecordTaken taken = ImportLearnerRecordFrom(path, ui_);
        // Imported annotations appear on the pages only after they are redrawn.
        if (window_.Annotations()) window_.Annotations()->RedrawPages();
        // An imported position becomes the current one and is opened at once, by the same route as
        // a resumed start.
        if (taken.position) {
            current_ = *taken.position;
            pending_ = taken.position;
            ResumePage();
        }
        window_.statusBar()->showMessage(taken.summary, 8000);
    } catch (const Error& e) {
        QMessageBox::warning(&window_, tr("Import Learner's Record"),
                             QString::fromStdString(e.what()));
    }
}

void ReaderDesktop::Closing() {
    // The pending timed save is dropped because the position is written right here.
    saveTimer_.stop();
    SavePosition();
    if (started_ && !project_.empty()) {
        RecentSearchStore searches;
        searches.Load(RecentSearchesFile());
        std::vector<StoredSearch> recent;
        for (const auto& [criteria, publicationData] : FullTextSearchComponent().RecentSearches())
            recent.push_back({criteria, publicationData});
        // The search component's recent searches replace the list stored for this publication.
        searches.Put(project_, recent);
        try {
            searches.Save();
        } catch (const Error& e) {
            DebugLog(e.what());
        }
    }
    // From here on, page completions, timed saves and Ctrl+wheel zoom are ignored.
    started_ = false;
    qApp->removeEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Pages

void ReaderDesktop::OnPageCompleted(int index, const QString&) {
    if (!started_) return;
    ApplyZoom(window_.wbStandard(index));
    lyBrowserObject* main = window_.DefaultBrowserObject();
    // A load in any other pane only gets its zoom and, for database results, a records count in
    // the position label; only the main pane changes the position.
    if (main && main->AssocBrowserControlIndex() != index) {
        // Database results shown in another pane are announced too.
        lyBrowserObject* other = window_.BrowserByAssocIndex(index);
        const QString records = other ? RecordsText(*other) : QString();
        if (!records.isEmpty()) AnnounceStatus(position_, records);
        return;
    }
    if (!main) return;
    // The page asked for is on its way; its completion shows its place.
    if (pending_) ResumePage();
    NotePosition();
    UpdatePositionLabel();
    // Restarting the single-shot timer puts the save off until pages stop changing for its whole
    // interval.
    saveTimer_.start();
}

void ReaderDesktop::UpdatePositionLabel() {
    lyBrowserObject* main = window_.DefaultBrowserObject();
    if (!main) return;
    AnnounceStatus(position_, PositionText(*main));
}

QString ReaderDesktop::RecordsText(lyBrowserObject& browser) const {
    WebEnginePane* pane = window_.wbStandard(browser.AssocBrowserControlIndex());
    const ezResultPaging& results = browser.Results();
    // Shown only while the results are active, unfiltered and not empty, and the pane still shows
    // the last results page, e.g. "Records 11-20 of 57".
    if (!pane || !results.ResultsActive() || results.DetailFilterActive() ||
        results.ResultCount() <= 0 ||
        AddressPath(WebEnginePane::AddressFromUrl(pane->url())) != results.LastShownPage())
        return {};
    return tr("Records %1-%2 of %3")
        .arg(results.FirstShown())
        .arg(results.LastShown())
        .arg(results.ResultCount());
}

QString ReaderDesktop::PositionText(lyBrowserObject& main) const {
    const ezLeafPtr& leaf = main.ShownLeaf();
    ezSpine* spine = main.SpineCurrent();
    if (!leaf || !spine) {
        WebEnginePane* pane = window_.wbStandard(main.AssocBrowserControlIndex());
        if (!pane) return {};
        const std::string address = WebEnginePane::AddressFromUrl(pane->url());
        if (IsFullTextResultsPage(address)) {
            // The results page is a generated file: its name says nothing to the reader.
            long matches = 0, pages = 0;
            // pages counts the results that have at least one match, so results with 3, 0 and 2
            // matches give "5 matches on 2 pages".
            for (const FullTextResult& r : FullTextSearchComponent().FullTextResults) {
                matches += r.MatchCount;
                pages += r.MatchCount > 0;
            }
            return tr("Search results: %1 on %2")
                .arg(matches == 1 ? tr("1 match") : tr("%1 matches").arg(matches),
                     pages == 1 ? tr("1 page") : tr("%1 pages").arg(pages));
        }
        const QString records = RecordsText(main);
        if (!records.isEmpty()) return records;
        return ShownPageTitle(pane->title(), pane->url());
    }
    lyReadingOrder& order = ReadingOrderCache();
    // The shared cache is cleared when it was built from a different spine, before Build runs on
    // the current one.
    if (order.Built() && order.Source() != spine) order.Clear();
    order.Build(*spine);
    const long place = order.Position(leaf->NumericID());
    // A leaf outside the reading order (place 0 or less) shows only its name; otherwise the label
    // reads e.g. "Intro — 3 of 12".
    return place > 0 ? tr("%1 \u2014 %2 of %3")
                           .arg(QString::fromStdString(leaf->Name()))
                           .arg(place)
                           .arg(order.Count())
                     : QString::fromStdString(leaf->Name());
}

// ---------------------------------------------------------------------------------------------
// Zoom and dark pages

void ReaderDesktop::Zoom(int direction) {
    // ZoomStep gives the next factor up or down; direction 0 comes from Normal Size.
    SetZoom(ZoomStep(zoom_, direction));
}

void ReaderDesktop::SetZoom(double factor) {
    zoom_ = factor;
    for (int i = 0; i < window_.BrowserPaneCount(); ++i) ApplyZoom(window_.wbStandard(i));
    // Zoom changes before Started are applied but not saved on the timer.
    if (started_) saveTimer_.start();
    zoomLabel_->setText(zoom_ == 1.0 ? QString()
                                     : tr("Zoom %1%").arg(static_cast<int>(zoom_ * 100 + 0.5)));
}

void ReaderDesktop::ApplyZoom(WebEnginePane* pane) {
    // The engine may set a page's zoom back on navigation, so it is set after every load.
    if (pane && pane->zoomFactor() != zoom_) pane->setZoomFactor(zoom_);
}

void ReaderDesktop::SetDarkPages(bool dark) {
    dark_ = dark;
    darkAction_->setChecked(dark);
    StoreSetting("DarkPages", dark);
    for (int i = 0; i < window_.BrowserPaneCount(); ++i) {
        WebEnginePane* pane = window_.wbStandard(i);
        // ApplyDarkPages covers pages loaded from now on, and runJavaScript changes the page
        // already shown, in the same script world.
        ApplyDarkPages(pane);
        if (pane)
            pane->page()->runJavaScript(QString::fromLatin1(dark ? kDarkOn : kDarkOff),
                                        QWebEngineScript::ApplicationWorld);
    }
}

void ReaderDesktop::ApplyDarkPages(WebEnginePane* pane) {
    if (!pane) return;
    QWebEngineScriptCollection& scripts = pane->page()->scripts();
    // Earlier copies are removed first, so repeated calls never stack scripts.
    for (const QWebEngineScript& s : scripts.find(QString::fromLatin1(kDarkScriptName))) {
        scripts.remove(s);
    }
    // The background is set even for light pages, so turning dark pages off brings back white.
    pane->page()->setBackgroundColor(dark_ ? QColor(0x20, 0x20, 0x20) : QColor(Qt::white));
    if (!dark_) return;
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kDarkScriptName));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // Frames get the style too, since each frame is a separate document.
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(kDarkOn));
    scripts.insert(script);
}

bool ReaderDesktop::IsPagePane(QObject* object) const {
    // Walks up the parents of the widget that got the event. The first WebEnginePane found
    // decides, and it must belong to this window.
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* pane = qobject_cast<WebEnginePane*>(o)) return pane->window() == &window_;
    }
    return false;
}

bool ReaderDesktop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && started_) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Ctrl+wheel over a page is taken as zoom and consumed, so the page never gets it. A wheel
        // with no vertical movement is consumed without any change.
        if ((wheel->modifiers() & Qt::ControlModifier) && IsPagePane(watched)) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0) Zoom(delta > 0 ? 1 : -1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace folia::ui
