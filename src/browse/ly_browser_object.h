#pragma once
// The controller of one browser pane: launches the project in its pane, sees every navigation
// before the engine performs it, runs link actions, loads pages and finishes each page after it
// has loaded.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "annotations/usg_anchor.h"
#include "annotations/usg_date_time.h"
#include "annotations/usg_highlights.h"
#include "browse/ly_annotation_page.h"
#include "browse/ly_history.h"
#include "browse/ly_jump_dialog.h"
#include "browse/ly_page_definition.h"
#include "browse/ly_page_leaves.h"
#include "browse/ly_page_list_component.h"
#include "browse/ly_window_commands.h"
#include "browse/pane.h"
#include "commands/built_in_actions.h"
#include "dbpages/ez_result_pane.h"
#include "layout/ly_frame.h"
#include "spine/ez_leaf.h"

namespace folia {

class ezSpine;
struct usgBookmark;
class ezResultPaging;
class UserInterface;
struct ProjectSettings;
class lyBrowserObject;
class lyFullTextHost;
class FullTextResultHost;

enum class lyBrowserMode { Standard, ScriptedRuntime, PlugIn };

// The scripted-page runtime (dmrClientRuntime) as the browser object hands over to it.
class lyScriptedRuntime {
  public:
    virtual ~lyScriptedRuntime() = default;
    virtual void dmrStartProject() = 0;
    // The runtime's cancel-next flag: read and cleared by the next navigation.
    virtual bool TakeCancelNext() = 0;
    // Decides a navigation given its link text; sets cancel to stop it.
    virtual void DMRnavigate(const std::string& linkText, bool& cancel) = 0;
    virtual void DMRdocumentComplete(const std::string& url) = 0;
    virtual void DMRFinalSetup() {}
    // GetProp ("lang"): the course's language; "" for any other name.
    virtual std::string GetProp(const std::string& name) const {
        (void)name;
        return std::string();
    }
    virtual void KeyPress(int keyCode, int shift) {
        (void)keyCode;
        (void)shift;
    }
    // The window is closing while its page is still shown: work the page holds is kept now.
    virtual void ProjectClosing() {}
    // The link that shows the reader's place again (for resuming the publication later); ""
    // when there is none to keep.
    virtual std::string ResumeLink() const { return std::string(); }
    // Shows the place a ResumeLink names; anything else is ignored.
    virtual void ResumeAt(const std::string& link) { (void)link; }
};

// The work other parts of the reader do for a browser object. Missing entries mean the feature
// is not present in this build; the browser object then goes on without it. The database
// operations run on the object's own result paging unless a hook replaces them.
struct lyBrowserHooks {
    // actionGoToResults (link element or nullptr, filter data, submit data).
    std::function<void(lyBrowserObject&, const lyLinkElement*, const std::string&,
                       const std::string&)>
        goToResults;
    // RegisterSearchOnCounty (link element).
    std::function<void(lyBrowserObject&, const lyLinkElement&)> registerSearchOnCounty;
    // actionGotoResultIndex (result index) of the full-text results.
    std::function<void(lyBrowserObject&, long)> gotoResultIndex;
    // Opens an address with the system's default handler.
    std::function<void(const std::string&)> openExternal;
    // Synchronises the table-of-contents tree with the leaf whose page the pane shows (nullptr
    // when the page shown is not a leaf's).
    std::function<void(lyBrowserObject&, const ezLeafPtr&)> synchroniseTree;
    // The addresses every pane of the window shows or is loading; the temporary files of those
    // pages are spared when a page load cleans the temporary folder.
    std::function<std::vector<std::string>()> pagesInUse;
    // The current spine was replaced by another; the one it replaced is released only after
    // this returns.
    std::function<void(lyBrowserObject&)> spineChanged;
    // Draws the user's notes into the loaded page.
    std::function<void(lyBrowserObject&)> drawNotes;
    // Records a page load in the pane's history (value, page type).
    std::function<void(lyBrowserObject&, const std::string&, const std::string&)> recordHistory;
    // The full-text results page definition in the temporary folder, shown again from history.
    std::function<std::string()> fullTextResultsPage;
    // Creates the scripted-page runtime for a publication with a "dmrroot" folder.
    std::function<std::unique_ptr<lyScriptedRuntime>(lyBrowserObject&)> createRuntime;
    // Marks the last search's words in the live page after a leaf of a plain (not enciphered)
    // spine, asked for with term marking, has loaded.
    std::function<void(lyBrowserObject&)> searchAndHighlight;
    // Opens the note window on the note at that screen position (pixels).
    std::function<void(int32_t noteID, long left, long top)> launchNote;
    // The user's annotations changed (the window saves them shortly after).
    std::function<void()> annotationsChanged;
    // Sounds the system beep (a note refused beside another).
    std::function<void()> beep;
    // The annotation mode changed (0 none, 1 highlight, 2 note, 3 bookmark): the window shows it.
    std::function<void(int32_t mode)> annotationModeChanged;
};

// The link actions of custom link elements.
inline constexpr const char* kActionGoToResultsPage = "action_GoToResultsPage";
inline constexpr const char* kActionGoToSpineLeaf = "action_GoToSpineLeaf";
inline constexpr const char* kActionGoToFullTextResult = "action_GoToFullTextResult";
inline constexpr const char* kActionExternalLink = "action_ExternalLink";
inline constexpr const char* kActionRegSearchCounty = "action_RegSearchCounty";

// True for the addresses the system's handler may open for an external link: http, https and
// mailto.
bool IsExternalAddressAllowed(const std::string& address);

// The custom scroll bar's maximum and value (units of 100 pixels) for a page of scrollHeight
// pixels scrolled to scrollTop in a pane visibleHeight pixels high; enabled is false (maximum
// and value 0) when the page fits the pane, so that the bar would have nothing to scroll.
struct lyScrollRange {
    bool enabled = false;
    long maximum = 0;
    long value = 0;
};
lyScrollRange ScrollBarRange(long scrollHeight, long scrollTop, long visibleHeight);

class lyBrowserObject : public lyFrameBrowser, private ezResultPane {
  public:
    lyBrowserObject(std::shared_ptr<lyPageDefinitions> definitions, UserInterface& ui);
    ~lyBrowserObject() override;

    // lyFrameBrowser
    bool InUse() const override { return inUse_; }
    void SetInUse(bool inUse) override { inUse_ = inUse; }
    int32_t AssocBrowserControlIndex() const override { return assocIndex_; }
    void SetAssocBrowserControlIndex(int32_t index) override { assocIndex_ = index; }

    // The pane this object drives (WebBrowser), and the other parts' hooks.
    void SetWebBrowser(Pane* pane) { pane_ = pane; }
    Pane* WebBrowser() const { return pane_; }
    lyBrowserHooks& Hooks() { return hooks_; }
    UserInterface& UI() const { return ui_; }

    // Opens the project in the pane.
    void LaunchProject();
    // Before navigation: decides at once, or asks for the page to be examined.
    NavigationVerdict BeforeNavigate(const std::string& url);
    // Runs a navigation that was cancelled for examination: reads the page's active element and
    // runs the link action, or issues the navigation again.
    void ExamineNavigation(const std::string& url);
    // After a page has loaded.
    void NavigateComplete(const std::string& url);
    // Waits for the pane's document; false (after a message in the debug log) when it did not
    // come in time.
    bool initHdoc();

    void LoadPage(const std::string& path);
    void GoHome();
    void GoSearch();
    // Loads the spine file of the library folder as the current spine. When it is missing or
    // cannot be read, the reader is told which file it was and the current spine stays.
    bool spiSetupCurrent(const std::string& fileName);
    // Shows a page the object generated itself (the next navigation passes unexamined).
    void ShowGeneratedPage(const std::string& path);
    // Navigates the pane to a page the scripted runtime chose; that navigation passes unexamined.
    void NavigatePassingThrough(const std::string& target);
    // Opens a "Browser" frame's default page as a database page and marks the object launched.
    void OpenFramePage(const std::string& defaultPage);

    // Shows a leaf. With highlight, the last search's terms are marked: in the deciphered copy
    // of an enciphered spine's page before it is shown, or in the live page of a plain spine
    // (Hooks().searchAndHighlight) after it has loaded.
    void actionGoToThisLeaf(const ezLeafPtr& leaf, bool highlight);
    void actionGoToSpineLeaf(const lyLinkElement& link);
    // Shows the leaf with that key when spineFileName names the current spine's file (the
    // name is resolved in the library folder as publication paths are, so "\" and letter case
    // as stored on Windows match); otherwise nothing happens.
    void actionLoadSpineAndLeaf(const std::string& spineFileName, const std::string& key);
    // Ask the reader for a section (by key) or a page (part of its page name) and show it.
    void actionJumpToLeaf();
    void actionJumpToPage();
    // The jump dialog the window provides; without one the jumps do nothing.
    void SetJumpDialog(lyJumpDialog* dialog) { jumpDialog_ = dialog; }
    // Steps to the next or previous leaf ("next", "prev") or page ("nextPage", "prevPage") in
    // the reading order of the spine.
    void actionMoveInSpine(const std::string& direction);
    // Shows the page of a page definition.
    void actionGoToEZCpage(const std::string& sEZCfileSpec, bool bOpenFromTempfiles);

    // The pane's history: a step back or forward (true when a page was revisited), and whether
    // there is somewhere to go. In plug-in mode the engine's own history stands for it.
    bool HistoryBack();
    bool HistoryForward();
    bool HasHistory() const;
    bool HasForwardHistory() const;
    void InspectHistory() const { history_.InspectHistory(); }
    lyHistory& History() { return history_; }

    // Runs a built-in action code (busy pointer meanwhile). Unknown codes do nothing; a
    // failure of the operation is written to the debug log, never shown.
    void DoBuiltInAction(const std::string& code);
    // The window's part of the built-in actions; without one those codes do nothing.
    void SetWindowCommands(lyWindowCommands* commands) { windowCommands_ = commands; }
    lyWindowCommands* WindowCommands() const { return windowCommands_; }
    // The pane's print preview; the focus goes back to the pane afterwards.
    void PrintPreview();

    // The engine's own history. While full-text results exist, GoBack returns to the results
    // page when the return counter comes down to 1.
    void GoBack();
    void GoForward();
    // Page loads since the full-text results page was shown (while results exist).
    long FullTextReturnCounter() const { return ftsReturnCounter_; }
    long EngineHistoryDepth() const { return engineHistoryDepth_; }

    // Custom scroll bar of the pane.
    void initScrollFunctions();
    void ScrollBroswer(long value);
    bool ScrollBusy() const { return scrollBusy_; }
    // Shows or hides the engine's own scroll bar; DestroyIEScrollBar hides it.
    void ShowScrollBar(bool show);
    void DestroyIEScrollBar();

    // Scroll sets: what the pane's up and down buttons jump by (0 page, 1 section, 2 search
    // result). DoScrollSet asks the chooser beside the pane's chooser button.
    long ScrollSet() const { return scrollSet_; }
    void SetScrollSetChooser(lyScrollSetChooser* chooser) { scrollSetChooser_ = chooser; }
    void DoScrollSet();
    void DoScrollSetUp();
    void DoScrollSetDown();

    // The object as the full-text result walk sees it (actionGotoResultIndex and the next and
    // previous result): results open leaves of the current spine with their terms marked.
    FullTextResultHost& FullTextHost();
    // The full-text result shown last (lLastResultIndex), -1 before the first.
    long LastResultIndex() const;
    // FileName of the current spine ("" without one).
    std::string CurrentSpineFileName() const;
    // Shows the leaf of the current spine with that reference ("-%-" and its ID, or its key)
    // with term marking; false when the spine has no such leaf.
    bool ShowResultLeaf(const std::string& leafReference);

    // State.
    bool Launched() const { return launched_; }
    void SetLaunched(bool value) { launched_ = value; }
    bool IgnoreNextNav() const { return ignoreNextNav_; }
    void SetIgnoreNextNav(bool value) { ignoreNextNav_ = value; }
    // The pane's database result state (paging commands, capabilities).
    ezResultPaging& Results() { return *results_; }
    bool ResultsActive() const;
    void SetResultsActive(bool value);
    bool RedirectToDefinition() const { return redirectToDefinition_; }
    void SetRedirectToDefinition(bool value) { redirectToDefinition_ = value; }
    bool ActionFlag() const { return actionFlag_; }
    void SetActionFlag(bool value) { actionFlag_ = value; }
    bool SpinePageFlag() const { return spinePageFlag_; }
    lyBrowserMode Mode() const { return mode_; }
    ezSpine* SpineCurrent() const { return spine_.get(); }
    // The leaf last moved to (steps start from it), even when its page could not be shown.
    const ezLeafPtr& CurrentLeaf() const { return currentLeaf_; }
    // The leaf whose page the pane shows; nullptr while it shows any other page.
    const ezLeafPtr& ShownLeaf() const { return shownLeaf_; }
    lyPageDefinition* CurrentPageDef() const { return currentPageDef_.get(); }
    void SetCurrentPageDef(std::unique_ptr<lyPageDefinition> def) {
        currentPageDef_ = std::move(def);
    }
    const std::string& PendingElement() const { return pendingElement_; }
    const std::string& CurrentPageName() const { return currentPageName_; }
    const std::string& CurrentPageFolder() const { return currentPageFolder_; }
    const std::string& CurrentRelativeRoot() const { return currentRelativeRoot_; }
    lyScriptedRuntime* Runtime() const { return runtime_.get(); }
    // The page-list component in plug-in mode (nullptr when there is none or it did not start).
    lyPageListComponent* PageList() const { return pageList_.get(); }
    lyPageDefinitions& PageDefinitions() { return *definitions_; }

    // Annotations in the page (ly_browser_annotations.cpp). The page shown is known by its
    // reference (the leaf's page name), relative root and version stamp (the page file's time);
    // all are empty while the pane shows anything but a leaf's page.
    void SetAnnotationPage(lyAnnotationPage* page) { annotationPage_ = page; }
    lyAnnotationPage* AnnotationPage() const { return annotationPage_; }
    const std::string& CurrentPageRef() const { return currentPageName_; }
    const std::string& CurrentPageRelRoot() const { return currentRelativeRoot_; }
    const usgDateTime& CurrentPageVersion() const { return currentPageVersion_; }
    // 0 none, 1 highlighting, 2 placing a note.
    int32_t AnnotationMode() const { return annotationMode_; }
    // Switches the mode (the same mode again switches it off) and the page's cursor.
    void UsgChangeState(int32_t mode);
    // Draws a marker for each note of the page shown.
    void DrawNotes();
    // Adds a note on the element unless one is at or near it (a beep then), draws it and opens
    // the note window; returns the new note's ID, 0 when none was added.
    int32_t NoteThis(int32_t sourceIndex);
    // Adds a highlight for the page's selection and draws the page's highlights; false when
    // nothing is selected or the page has no reference.
    bool HighglightThis();
    // Marks the text of every highlight of the page shown (again, never twice).
    void DrawHighlights();
    // Adds a bookmark for the page shown, anchored at the element in the middle of the pane;
    // nullptr when the page has no reference.
    const usgBookmark* BookmarkThis();
    // Places an annotation again at the page's selection ("Attach here", for one whose words a
    // new edition lost): a highlight on the selected characters, a note or bookmark on the
    // element holding them, with the selected words as its quote. False when nothing is selected,
    // the page shown is not a leaf's, or the highlight's stored form cannot name those very
    // characters.
    bool AttachHere(usgAnchor& record, usgHighlight* highlight);
    // Shows the leaf of the current spine with that page name and relative root (the page an
    // annotation belongs to); false, after telling the reader, when the spine has none.
    bool ShowAnnotatedPage(const std::string& pageRef, const std::string& pageRelRoot);
    // The address of the note marker picture.
    static std::string NoteImagePath();

  private:
    NavigationVerdict BeforeNavigateStandard(const std::string& url);
    NavigationVerdict BeforeNavigateScripted(const std::string& url);
    void ExamineScripted(const std::string& url);
    // The link text of a navigation as the page's active element gives it (its href, or the
    // address and "?" for a form); the address itself when the page does not answer; nothing
    // when the text does not name the address's file.
    std::optional<std::string> LinkTextOf(const std::string& url);
    // Plug-in mode (ly_browser_plugin.cpp).
    void LaunchPlugIn(const std::string& startPage);
    // Asks the component for its first page and shows it (at launch and for GO_HOME).
    void PlugInStartOver();
    NavigationVerdict BeforeNavigatePlugIn(const std::string& url);
    void ExaminePlugIn(const std::string& url);
    // Hands a link text to the component and does what it answers.
    void PlugInDecide(const std::string& linkText);
    void PlugInPageLoaded(const std::string& url);
    // Steps 9 and 10 of the standard rules, given the active element's id.
    NavigationVerdict DecideByActiveElement(const std::string& url, const std::string& id);
    void RunLinkAction(const lyLinkElement& link, const std::string& url);
    void GoToResults(const lyLinkElement* link, const std::string& filter,
                     const std::string& submit);
    void LoadDefinitionBeside(const std::string& url);
    // Cleans the temporary folder after a page load, sparing the files of the pages shown.
    void CleanTempFolderSparingShownPages(const std::string& url);
    void NavigatePane(const std::string& target);
    // A leaf whose page cannot be shown: the position moves to it, the pane and the tree stay
    // on what is shown, and the reader is told why.
    void LeafNotShown(const ezLeafPtr& leaf, const std::string& message);
    // Work a cancelled navigation leads to, run after the engine has had its answer.
    void Later(std::function<void()> work);
    // ezResultPane: the result paging reads form values and shows its pages through the pane.
    std::optional<std::string> ElementProperty(const std::string& id,
                                               const std::string& property) override;
    void NavigateSelfStarted(const std::string& path) override;
    void Tell(const std::string& message);
    // Clears the program's reading order when it was built from this spine.
    static void ForgetReadingOrderOf(const ezSpine* spine);
    // Records a page in the history; the entry left notes how far its page was scrolled (read
    // from the pane, which still shows it, unless given).
    void RecordHistory(const std::string& value, const std::string& pageType,
                       const std::string& anchor = {}, std::optional<long> leftScrollTop = {});
    // Shows a leaf's page with an anchor ("#x", "?q=1"; empty for the page itself).
    void ShowLeaf(const ezLeafPtr& leaf, bool highlight, const std::string& anchor);
    // The leaf and its page become the pane's current leaf and page (its name, folder, relative
    // root and version stamp); file is the leaf's page definition.
    void NoteLeafPage(const ezLeafPtr& leaf, const std::string& file, const std::string& page);
    // A navigation the reader or the page started is going ahead: once it has loaded, the page
    // is recorded in the history and, when it is a leaf's page, becomes the current leaf's.
    void NotePlainLoad(const std::string& url);
    void AdoptPlainPage(const std::string& url, long leftScrollTop);
    long PaneScrollTop() const;
    lyHistoryRevisits Revisits();
    // A leaf of the current spine by link target: "-%-" and its ID, or its key.
    ezLeafPtr LeafByReference(const std::string& reference) const;
    // Marks the last search's terms in the deciphered copy of an enciphered spine's page.
    void MarkTermsInCopy(const std::string& page);
    // Builds the full-text results page in the temporary folder; "" when there are no results.
    std::string BuildResultsPage();
    // Builds and shows the full-text results page.
    void ShowFullTextResultsPage();
    void RunBuiltInOperation(const std::string& code, const BuiltInDispatch& dispatch);
    void RunDatabasePaging(BuiltInOperation operation);

    void AnnotationsChanged();
    // The page shown's title, leaf key and branch names, as annotations keep them.
    usgPagePlace ShownPagePlace() const;
    // The bytes of the page shown when its file, read without the engine, gives the characters
    // of the live page to the same elements (liveRuns); empty when it does not or cannot be read
    // (an enciphered page).
    std::string AgreeingPageBytes(const std::vector<lyTextRun>& liveRuns);
    // Finds the page's annotations again when the page changed since they were placed, and
    // takes the quoted words of those placed before words were kept, on the page as shown.
    void SettleShownPageAnnotations();
    // Whether an annotation of the page shown may be drawn: not orphaned, and placed on the page
    // as it is now.
    bool Drawable(const usgAnchor& a) const;

    std::shared_ptr<lyPageDefinitions> definitions_;
    UserInterface& ui_;
    lyAnnotationPage* annotationPage_ = nullptr;
    int32_t annotationMode_ = 0;
    usgDateTime currentPageVersion_;
    Pane* pane_ = nullptr;
    lyJumpDialog* jumpDialog_ = nullptr;
    lyWindowCommands* windowCommands_ = nullptr;
    lyScrollSetChooser* scrollSetChooser_ = nullptr;
    lyBrowserHooks hooks_;

    bool inUse_ = false;
    int32_t assocIndex_ = 0;
    bool launched_ = false;
    bool ignoreNextNav_ = false;
    bool redirectToDefinition_ = false;
    bool actionFlag_ = false;
    bool spinePageFlag_ = false;
    bool leafLoadMarker_ = false;
    long navigationsIssued_ = 0;
    bool scrollBusy_ = true;
    long scrollRequest_ = 0;
    long scrollSet_ = 0;
    bool markLivePage_ = false;
    long ftsReturnCounter_ = 0;
    long engineHistoryDepth_ = 0;
    lyBrowserMode mode_ = lyBrowserMode::Standard;
    std::unique_ptr<ezSpine> spine_;
    ezLeafPtr currentLeaf_;
    ezLeafPtr shownLeaf_;
    // The page address the last leaf was shown at.
    std::string leafPage_;
    std::unique_ptr<lyPageDefinition> currentPageDef_;
    std::string pendingElement_;
    std::string currentPageName_;
    std::string currentPageFolder_;
    std::string currentRelativeRoot_;
    // A scripted-mode navigation issued again after its examination passes once.
    std::string passThrough_;
    std::unique_ptr<lyScriptedRuntime> runtime_;
    std::unique_ptr<lyPageListComponent> pageList_;
    // Lets one navigation through unexamined by the page-list component: the one to
    // pluginSkipTarget_ when that is set (a page the component chose), else any (a history step).
    bool pluginSkip_ = false;
    std::string pluginSkipTarget_;
    // The spine file name spine_ was set up from, as the publication gave it.
    std::string spineName_;
    std::unique_ptr<ezResultPaging> results_;
    std::unique_ptr<lyFullTextHost> fullTextHost_;
    lyHistory history_;
    // The leaves of the current spine by page, built when a plain page load needs it.
    lyPageLeaves pageLeaves_;
    // A page load the reader or the page started: its address and how far the page it left was
    // scrolled.
    struct PlainLoad {
        std::string address;
        long leftScrollTop = -1;
    };
    std::optional<PlainLoad> plainLoad_;
    // A page revisited from the history is scrolled this far once loaded (-1: not).
    long pendingScrollTop_ = -1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folia
