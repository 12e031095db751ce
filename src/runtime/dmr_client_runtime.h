#pragma once
// dmrClientRuntime: the scripted-page runtime of a course publication (a library folder with a
// "dmrroot" folder). Pages navigate by links to the pseudo-page "dmrnav.htm" whose query names
// an action; the runtime cancels such navigations and performs the action.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/ly_browser_object.h"
#include "runtime/dmr_course_pages.h"
#include "runtime/dmr_language.h"
#include "runtime/dmr_query.h"
#include "search/recent_searches.h"

namespace folia {

// What the window does for the runtime. Missing entries leave that part out.
struct dmrRuntimeHooks {
    // Opens a local file (a video) with the desktop's default handler.
    std::function<void(const std::string& path)> openFile;
    // Opens a web or e-mail address (already checked) with the desktop's default handler.
    std::function<void(const std::string& address)> openExternal;
    // Runs a full-text search with these criteria and shows its results; false when the
    // publication has no usable full-text index (the runtime then searches the course itself).
    std::function<bool(const std::string& criteria)> fullTextSearch;
    // Marks the whole-word occurrences of term in the page body with spans of the class.
    std::function<void(const std::string& term, const std::string& className)> markTerm;
    // DMRFinalSetup: a toolbar button's caption by key, the toolbar's update, the window caption.
    std::function<void(const std::string& key, const std::string& caption)> setToolbarCaption;
    std::function<void()> updateToolbar;
    std::function<void(const std::string& caption)> setWindowCaption;
    // The program-wide wait word of the progress window.
    std::function<void(const std::string& word)> setWaitWord;
};

struct dmrRuntimeOptions {
    // Folders holding mounted removable media ("/media", "/run/media", "/mnt").
    std::vector<std::string> mediaRoots;
    // The per-user data folder (the reader's progress files live below it).
    std::string dataFolder;
};

// The folder "<root>/video/" of the first mounted medium (a folder one or two levels below a
// media root), else of the publication's root or library folder, that holds "video/tbs01.mpg";
// "" when none does.
std::string FindVideoFolder(const std::vector<std::string>& mediaRoots,
                            const std::vector<std::string>& publicationFolders);

class dmrClientRuntime : public lyScriptedRuntime, public SearchListSource {
  public:
    dmrClientRuntime(lyBrowserObject& browser, dmrRuntimeHooks hooks, dmrRuntimeOptions options);
    // Answers typed but not yet stored are stored.
    ~dmrClientRuntime() override;
    dmrClientRuntime(const dmrClientRuntime&) = delete;
    dmrClientRuntime& operator=(const dmrClientRuntime&) = delete;

    // lyScriptedRuntime
    void dmrStartProject() override;
    bool TakeCancelNext() override { return false; }
    void DMRnavigate(const std::string& url, bool& cancel) override;
    // A page has loaded: a chapter opened from the search results gets its terms marked, and
    // answers typed on the progress page are stored once another page is shown.
    void DMRdocumentComplete(const std::string& url) override;
    // Stores the answers of the progress page (read from the page while it is shown, else as
    // typed) before the window goes.
    void ProjectClosing() override;
    void DMRFinalSetup() override;
    std::string GetProp(const std::string& name) const override;
    // The chapter shown (with its mode) as a runtime link: the course resumes there.
    std::string ResumeLink() const override;
    // Shows the chapter of such a link; only "showchapter" links are followed.
    void ResumeAt(const std::string& link) override;

    void dmrSearch() {}
    std::string DMRgetParam(const std::string& name) const { return query_.DMRgetParam(name); }
    // Marks the terms in the shown page (DMRhighlightPen1 for the first term ...).
    void HighlightTerms(const std::string& terms);

    // Result arrays for the pages' scripts and the window's lists: the highest index (-1 when
    // empty) and element i ("" outside the array). rs_ are the recent searches, oldest first
    // (item and criteria: the criteria text; pubdata: the publication searched); res_ are the
    // results of the last search of the course (text: title and context; url: the runtime
    // address that shows the chapter with the terms marked; resID: the chapter number).
    long rs_Length() const override { return HighestIndex(rsCritData_); }
    std::string rs_Item(long i) const override { return Element(rsCritData_, i); }
    std::string rs_pubdata(long i) const override { return Element(rsPubData_, i); }
    std::string rs_CritData(long i) const override { return Element(rsCritData_, i); }
    long res_length() const override { return HighestIndex(resText_); }
    std::string res_textData(long i) const override { return Element(resText_, i); }
    std::string res_urlData(long i) const override { return Element(resUrl_, i); }
    std::string res_resIDData(long i) const { return Element(resResID_, i); }
    // Adds a search to the recent searches (an equal one moves to the newest place); at most
    // kRecentSearchLimit are kept.
    void SetSearchData(const std::string& criteria, const std::string& publication);
    // Fills the result arrays (text, address and result ID of each result).
    void SetResultData(std::vector<std::string> text, std::vector<std::string> url,
                       std::vector<std::string> resID);
    static constexpr size_t kRecentSearchLimit = 20;

    // An answer field of the progress page changed: pageAddress is the page that holds it, id
    // the field's id. Only the answer fields of the progress page are kept (until stored).
    void AnswerTyped(const std::string& pageAddress, const std::string& id,
                     const std::string& value);
    // Stores the answers typed since the last store, without reading the page.
    void StoreTypedAnswers();
    bool HasTypedAnswers() const { return !typedAnswers_.empty(); }

    // State.
    const dmrLanguage& Language() const { return language_; }
    const std::string& VideoFolder() const { return videoFolder_; }
    const std::string& PrevChapter() const { return prevChapter_; }
    const std::string& NextChapterShown() const { return nextChapter_; }
    bool PassThrough() const { return passThrough_; }
    bool AnswersPending() const { return answersPending_; }
    // Navigations into a named frame let through unexamined.
    int16_t FrameNavigationAllowance() const { return frameNavigations_; }
    void AllowFrameNavigations(int16_t count) { frameNavigations_ = count; }
    // Uses one allowed frame navigation; false when none is left.
    bool TakeFrameNavigation();
    dmrCoursePages& Pages() { return *pages_; }
    const dmrQueryTable& Query() const { return query_; }

  private:
    void RunAction(const std::string& action);
    void ShowChapter(long chapter, const std::string& mode, const std::string& anchor);
    // Steps to the previous or next chapter (the value given), as "nextchapter" does.
    void StepToChapter(const std::string& chapterText);
    void ShowPicture(const std::string& url);
    void StorePendingAnswers();
    std::optional<std::string> TypedAnswer(const std::string& id) const;
    // Searches the course document's chapters in the language, fills the result arrays and
    // shows the results page.
    void SearchCourse(const std::string& criteria);
    bool IsProgressPage(const std::string& address) const;
    // Navigates the pane to a page of the runtime's own; the navigation passes unexamined.
    void NavigateTo(const std::string& path, const std::string& anchor = std::string());
    void Tell(const std::string& message);
    std::string LanguageFolderPath() const;
    static long HighestIndex(const std::vector<std::string>& a) {
        return static_cast<long>(a.size()) - 1;
    }
    static std::string Element(const std::vector<std::string>& a, long i) {
        return i >= 0 && i < static_cast<long>(a.size()) ? a[static_cast<size_t>(i)] : "";
    }

    lyBrowserObject& browser_;
    dmrRuntimeHooks hooks_;
    dmrRuntimeOptions options_;
    dmrLanguage language_;
    std::string dmrRoot_;
    std::string videoFolder_;
    std::string prevChapter_;
    std::string nextChapter_;
    bool passThrough_ = false;
    int16_t frameNavigations_ = 0;
    bool answersPending_ = false;
    long pageViews_ = 0;
    dmrQueryTable query_;
    std::unique_ptr<dmrCoursePages> pages_;
    std::vector<std::string> rsPubData_, rsCritData_;
    // Answer fields typed on the progress page and not stored yet, by id.
    std::map<std::string, std::string> typedAnswers_;
    // Terms to mark once the page at highlightPage_ has loaded.
    std::string pendingHighlight_;
    std::string highlightPage_;
    // The page the runtime navigated to last, without its query and anchor.
    std::string lastPage_;
    // The address the runtime navigated to last, without its anchor.
    std::string lastTarget_;
    std::vector<std::string> resText_, resUrl_, resResID_;
    // The chapter shown last and its mode (0: none yet).
    long shownChapter_ = 0;
    std::string shownMode_;
};

}  // namespace folia
