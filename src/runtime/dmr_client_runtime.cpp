/*
 * Runs a course publication inside the browser pane. dmrStartProject finds the course folders,
 * loads the course and shows chapter 1. From then on, each link to dmrnav.htm comes through
 * DMRnavigate, which cancels the pane's navigation and performs the query's action, mostly by
 * building a page and navigating to it. Answers typed on the progress page are held by field id in
 * typedAnswers_, and answersPending_ marks that the shown progress page's fields must be read.
 * Both are flushed before the next dmrnav action, on a load of another page, in ProjectClosing and
 * in the destructor.
 */
#include "runtime/dmr_client_runtime.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

#include "runtime/dmr_course_search.h"
#include "runtime/dmr_text.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

namespace {

constexpr const char* kVideoProbe = "video/tbs01.mpg";

std::string VideoFolderIn(const std::string& root) {
    // FindCaseInsensitive lets the probe match whatever case the medium uses; the folder returned
    // is the probe's real parent with a trailing '/'.
    std::string probe = FindCaseInsensitive(JoinPath(root, kVideoProbe));
    if (!FileExists(probe)) return std::string();
    return GetParentFolder(probe) + "/";
}

std::vector<std::string> SubFolders(const std::string& folder) {
    std::vector<std::string> folders;
    std::error_code ec;
    // Errors are swallowed, so a missing or unreadable root yields no folders. Sorting makes the
    // medium chosen not depend on listing order.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code dirError;
        if (entry.is_directory(dirError)) folders.push_back(entry.path().string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

}  // namespace

std::string FindVideoFolder(const std::vector<std::string>& mediaRoots,
                            const std::vector<std::string>& publicationFolders) {
    for (const std::string& root : mediaRoots) {
        // Media are mounted at <root>/<name> or <root>/<user>/<name>.
        for (const std::string& medium : SubFolders(root)) {
            std::string found = VideoFolderIn(medium);
            if (!found.empty()) return found;
            for (const std::string& inner : SubFolders(medium)) {
                found = VideoFolderIn(inner);
                if (!found.empty()) return found;
            }
        }
    }
    // Publication folders are tried only after every medium, and empty entries are skipped.
    for (const std::string& folder : publicationFolders) {
        if (folder.empty()) continue;
        std::string found = VideoFolderIn(folder);
        if (!found.empty()) return found;
    }
    return std::string();
}

dmrClientRuntime::dmrClientRuntime(lyBrowserObject& browser, dmrRuntimeHooks hooks,
                                   dmrRuntimeOptions options)
    : browser_(browser), hooks_(std::move(hooks)), options_(std::move(options)) {}

dmrClientRuntime::~dmrClientRuntime() {
    // Only typed answers are stored here; the page is not read. Failures are logged rather than
    // shown, since an exception leaving a destructor would end the program.
    if (typedAnswers_.empty() || !pages_) return;
    try {
        pages_->StoreAnswers([this](const std::string& id) { return TypedAnswer(id); });
    } catch (const std::exception& e) {
        DebugLog(std::string("The answers typed last could not be stored: ") + e.what());
    }
}

std::string dmrClientRuntime::GetProp(const std::string& name) const {
    // Only "lang" is known; any other name gives an empty string.
    return name == "lang" ? language_.language : std::string();
}

std::string dmrClientRuntime::LanguageFolderPath() const {
    return FindCaseInsensitive(JoinPath(dmrRoot_, language_.language));
}

void dmrClientRuntime::Tell(const std::string& message) {
    DebugLog(message);
    browser_.UI().ShowMessage(message, kApplicationTitle, MessageButtons::Ok,
                              MessageIcon::Exclamation);
}

void dmrClientRuntime::dmrStartProject() {
    const ProjectSettings& project = CurrentProject();
    UserInterface& ui = browser_.UI();
    dmrRoot_ = FindCaseInsensitive(JoinPath(project.LibraryFolder, "dmrroot"));
    // The language is chosen before the loading text and the course pages are built in it, and
    // pages_ must exist before LoadCourse and the first navigation.
    language_ = ChooseCourseLanguage(project.RootFolder);
    ui.ShowProgress(LoadingText(language_.language));
    std::string waitWord = WaitWord(language_.language);
    if (!waitWord.empty() && hooks_.setWaitWord) hooks_.setWaitWord(waitWord);

    videoFolder_ =
        FindVideoFolder(options_.mediaRoots, {project.RootFolder, project.LibraryFolder});

    dmrCourseFolders folders;
    folders.dmrRoot = dmrRoot_;
    folders.outputFolder = project.TempFolder;
    folders.answersFile = CourseAnswersFile(options_.dataFolder, project.RootFolder);
    pages_ = std::make_unique<dmrCoursePages>(folders, language_, &ui);

    std::string frameSet = FindCaseInsensitive(JoinPath(dmrRoot_, "frset.htm"));
    if (FileExists(frameSet) && !project.TempFolder.empty()) {
        CopyFile(frameSet, JoinPath(project.TempFolder, "frset.htm"), true);
    }
    pages_->LoadCourse();

    bool cancel = false;
    // cancel starts false, so this first page goes through the same pass-through steps as a
    // clicked link.
    DMRnavigate("dmrnav.htm?action=showchapter&amp;mode=questions&amp;chapter=1", cancel);
    ui.HideProgress();
}

void dmrClientRuntime::DMRnavigate(const std::string& url, bool& cancel) {
    // Addresses ending in "?" or holding "EMBED" are left to the pane untouched.
    if (EndsWith(url, "?") || url.find("EMBED") != std::string::npos) return;
    // A link to a place in the page itself ("#q2"): the page's BASE would send it to the
    // language folder, so the page shown moves to the place instead.
    if (StartsWith(url, "#")) {
        cancel = true;
        if (!lastTarget_.empty() && url.size() > 1)
            browser_.NavigatePassingThrough(lastTarget_ + url);
        return;
    }
    // passThrough_ stays set while the action runs, so a navigation that reaches this method again
    // with cancel false during the action is let through untouched. It is cleared once the action
    // ends. When cancel is already true, the flag is not touched.
    if (!cancel) {
        if (passThrough_) {
            passThrough_ = false;
            return;
        }
        cancel = true;
        passThrough_ = true;
    }
    UserInterface& ui = browser_.UI();
    ui.ShowProgress(std::string());
    query_.Parse(url);
    DebugLog("Query String:  " + url);
    if (url.find("dmrnav.htm") != std::string::npos) {
        // Stored before the action replaces the shown page, while answersPending_ still lets the
        // progress page's fields be read.
        if (answersPending_ || !typedAnswers_.empty()) {
            StorePendingAnswers();
            answersPending_ = false;
        }
        RunAction(query_.DMRgetParam("action"));
    } else if (url.find(".gif") != std::string::npos) {
        ShowPicture(url);
    }
    ui.HideProgress();
    passThrough_ = false;
}

void dmrClientRuntime::RunAction(const std::string& action) {
    if (action == "showchapter") {
        std::string chapter = query_.DMRgetParam("chapter");
        long n = ChapterNumber(chapter);
        // Cleared first so that an empty lastPage_ afterwards means no page was navigated to (a
        // failed build), in which case the highlight is dropped.
        lastPage_.clear();
        shownChapter_ = n;
        shownMode_ = query_.DMRgetParam("mode");
        prevChapter_ = PreviousChapter(n);
        nextChapter_ = NextChapter(n, kLastChapterShown);
        if (n == kProgressChapter) {
            ShowChapter(n, std::string(), std::string());
        } else {
            try {
                NavigateTo(pages_->BuildChapterPage(query_.DMRgetParam("mode"), chapter, false),
                           query_.DMRgetParam("anchor"));
            } catch (const Error& e) {
                Tell(e.what());
            }
        }
        // A chapter opened from the search results marks the terms once it has loaded.
        pendingHighlight_ = UrlDecode(query_.DMRgetParam("highlight"));
        if (lastPage_.empty()) pendingHighlight_.clear();
        highlightPage_ = lastPage_;
    } else if (action == "nextchapter") {
        StepToChapter(nextChapter_);
    } else if (action == "prevchapter") {
        StepToChapter(prevChapter_);
    } else if (action == "lrnvideo") {
        // Without a video folder, video links do nothing and show no message. An Error from
        // resolving the decoded name is reported with the name as given.
        if (videoFolder_.empty()) return;
        std::string name = query_.DMRgetParam("video");
        try {
            std::string path = ResolvePublicationPath(videoFolder_, UrlDecode(name));
            if (!FileExists(path)) {
                Tell("The video " + path + " is missing.");
            } else if (hooks_.openFile) {
                hooks_.openFile(path);
            }
        } catch (const Error& e) {
            Tell("The video " + name + " is not opened: " + e.what());
        }
    } else if (action == "lrnprint") {
        if (Pane* pane = browser_.WebBrowser()) pane->ExecWB(6);
    } else if (action == "lrnhelp") {
        NavigateTo(FindCaseInsensitive(JoinPath(LanguageFolderPath(), "help.htm")));
    } else if (action == "exlink") {
        std::string address = UrlDecode(query_.DMRgetParam("url"));
        // Checked before the hook, so openExternal only ever receives allowed addresses.
        if (!IsExternalAddressAllowed(address)) {
            Tell("The link leads to " + address +
                 ", which is not a web or e-mail address, so it is not opened.");
        } else if (hooks_.openExternal) {
            hooks_.openExternal(address);
        }
    } else if (action == "search") {
        std::string criteria = UrlDecode(query_.DMRgetParam("criteria"));
        // Blank criteria are ignored entirely and are not added to the recent searches.
        if (TrimBlanks(criteria).empty()) return;
        // Recorded under the current project's name before either search runs, whether or not it
        // finds anything.
        SetSearchData(criteria, CurrentProject().Name);
        // A course without a usable full-text index is searched through its own document.
        if (hooks_.fullTextSearch && hooks_.fullTextSearch(criteria)) return;
        SearchCourse(criteria);
    }
}

void dmrClientRuntime::ShowChapter(long chapter, const std::string& mode,
                                   const std::string& anchor) {
    try {
        if (chapter == kProgressChapter) {
            NavigateTo(pages_->BuildProgressPage());
            // Makes the progress page's fields be read at the next store.
            answersPending_ = true;
        } else {
            NavigateTo(pages_->BuildChapterPage(mode, std::to_string(chapter), false), anchor);
        }
    } catch (const Error& e) {
        Tell(e.what());
    }
}

void dmrClientRuntime::StepToChapter(const std::string& chapterText) {
    // An empty value leaves the shown chapter as it is.
    if (chapterText.empty()) return;
    long n = ChapterNumber(chapterText);
    // Unlike showchapter, the state is set after ShowChapter, even when it fails, and the next
    // chapter is bounded by kLastChapterStepped rather than kLastChapterShown.
    ShowChapter(n, "questions", std::string());
    shownChapter_ = n;
    shownMode_ = "questions";
    prevChapter_ = PreviousChapter(n);
    nextChapter_ = NextChapter(n, kLastChapterStepped);
}

void dmrClientRuntime::ShowPicture(const std::string& url) {
    // Query and anchor are cut off before the name is resolved.
    std::string name = url.substr(0, url.find_first_of("?#"));
    // An address rather than a link text names the picture by its file name.
    if (!name.empty() && name[0] == '/') name = GetFileName(name, true);
    try {
        // Named from the language folder, and shown when it lies anywhere in the publication.
        const std::string root = CurrentProject().RootFolder;
        const std::string from =
            std::filesystem::path(LanguageFolderPath()).lexically_relative(root).string();
        // When the language folder is root/en, from is "en", and the name "../pics/a.gif" is
        // resolved against the root as "en/../pics/a.gif". An empty root, or a language folder
        // outside it (a relative path starting with ".."), resolves the name within the language
        // folder alone.
        const bool inside = !root.empty() && !from.empty() && !StartsWith(from, "..");
        NavigateTo(inside ? ResolvePublicationPath(root, JoinPath(from, UrlDecode(name)))
                          : ResolvePublicationPath(LanguageFolderPath(), UrlDecode(name)));
    } catch (const Error& e) {
        Tell("The picture " + name + " is not shown: " + e.what());
    }
}

std::string dmrClientRuntime::ResumeLink() const {
    // 0 means no chapter has been shown yet, so there is no link.
    if (shownChapter_ < 1) return std::string();
    return "dmrnav.htm?action=showchapter&mode=" + shownMode_ +
           "&chapter=" + std::to_string(shownChapter_);
}

void dmrClientRuntime::ResumeAt(const std::string& link) {
    dmrQueryTable query;
    query.Parse(link);
    const long chapter = ChapterNumber(query.DMRgetParam("chapter"));
    // Any link that is not showchapter, or whose chapter falls outside 1..kLastChapterShown, is
    // ignored.
    if (query.DMRgetParam("action") != "showchapter" || chapter < 1 || chapter > kLastChapterShown)
        return;
    // A mode is a word; anything else (a stored file may come from elsewhere) shows questions.
    std::string mode = query.DMRgetParam("mode");
    // A mode such as "questions&x=1" fails the check and becomes "questions", so the rebuilt link
    // carries no extra parameters.
    if (mode.empty() || !std::all_of(mode.begin(), mode.end(),
                                     [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
        mode = "questions";
    bool cancel = false;
    DMRnavigate(
        "dmrnav.htm?action=showchapter&mode=" + mode + "&chapter=" + std::to_string(chapter),
        cancel);
}

void dmrClientRuntime::StorePendingAnswers() {
    Pane* pane = browser_.WebBrowser();
    if (!pages_) return;
    // The page's fields when it is still shown; what was typed into them otherwise.
    try {
        pages_->StoreAnswers([this, pane](const std::string& id) -> std::optional<std::string> {
            if (pane && answersPending_) {
                // A field the page no longer has falls back to the typed value.
                if (auto value = pane->ElementProperty(id, "value")) return value;
            }
            return TypedAnswer(id);
        });
        // Cleared only on success; after a failure the typed answers stay for a later try.
        typedAnswers_.clear();
    } catch (const Error& e) {
        Tell(std::string("Your answers could not be stored. ") + e.what());
    }
}

std::optional<std::string> dmrClientRuntime::TypedAnswer(const std::string& id) const {
    auto it = typedAnswers_.find(id);
    if (it == typedAnswers_.end()) return std::nullopt;
    return it->second;
}

void dmrClientRuntime::StoreTypedAnswers() {
    if (typedAnswers_.empty() || !pages_) return;
    try {
        pages_->StoreAnswers([this](const std::string& id) { return TypedAnswer(id); });
        typedAnswers_.clear();
    } catch (const Error& e) {
        Tell(std::string("Your answers could not be stored. ") + e.what());
    }
}

bool dmrClientRuntime::IsProgressPage(const std::string& address) const {
    // Compared without query and anchor, so the "?view=" suffix added by NavigateTo still matches.
    return pages_ && address.substr(0, address.find_first_of("?#")) == pages_->ProgressPagePath();
}

void dmrClientRuntime::AnswerTyped(const std::string& pageAddress, const std::string& id,
                                   const std::string& value) {
    if (!IsProgressPage(pageAddress)) return;
    bool answerField = false;
    // Each prefix has 5 characters, so size() > 5 requires something after it: "col4_1" is kept,
    // "col4_" alone is not.
    for (const char* column : {"col4_", "col6_", "col7_"}) {
        answerField = answerField || (StartsWith(id, column) && id.size() > 5);
    }
    if (answerField) typedAnswers_[id] = value;
}

void dmrClientRuntime::DMRdocumentComplete(const std::string& url) {
    if (IsProgressPage(url)) {
        // Also when it is reached again without the runtime (history): its fields are read
        // before the next action.
        answersPending_ = true;
    } else {
        // The progress page was left some way that did not pass the runtime.
        StoreTypedAnswers();
        // Pending is dropped only when the store emptied typedAnswers_ or nothing was typed; a
        // failed store keeps it set.
        if (answersPending_ && typedAnswers_.empty()) answersPending_ = false;
    }
    // Only the load of the page the search result opened, compared without query and anchor, takes
    // the marks; any other load leaves them waiting.
    if (pendingHighlight_.empty() || url.substr(0, url.find_first_of("?#")) != highlightPage_) {
        return;
    }
    // Moved out before marking, so a later load of the same page does not mark again.
    std::string terms = std::move(pendingHighlight_);
    pendingHighlight_.clear();
    // The marks wait until the page's own load has been answered.
    if (Pane* pane = browser_.WebBrowser()) {
        pane->Defer([this, terms] { HighlightTerms(terms); });
    } else {
        HighlightTerms(terms);
    }
}

void dmrClientRuntime::ProjectClosing() {
    if (!answersPending_ && typedAnswers_.empty()) return;
    Pane* pane = browser_.WebBrowser();
    // The page is read only while it is the progress page.
    if (pane && !IsProgressPage(pane->CurrentAddress())) answersPending_ = false;
    if (answersPending_ || !typedAnswers_.empty()) StorePendingAnswers();
    answersPending_ = false;
}

void dmrClientRuntime::SearchCourse(const std::string& criteria) {
    // pages_ is used unchecked, so a search needs dmrStartProject to have run.
    std::vector<dmrCourseHit> hits =
        SearchCourseChapters(pages_->Course(), language_.folder, criteria);
    // Encoded once and appended to every result's address as the highlight value that showchapter
    // reads back.
    const std::string marks = EncodeQueryValue(CourseMarkTerms(criteria));
    std::vector<std::string> text, url, resID;
    for (const dmrCourseHit& hit : hits) {
        text.push_back(hit.context.empty() ? hit.title
                                           : hit.title + " \xE2\x80\x94 " + hit.context);
        url.push_back("dmrnav.htm?action=showchapter&mode=questions&chapter=" + hit.chapter +
                      "&highlight=" + marks);
        resID.push_back(hit.chapter);
    }
    DebugLog("Course search for " + criteria + ": " + std::to_string(hits.size()) + " chapter(s)");
    try {
        // The arrays are replaced only after the page is built, so a failed build keeps the
        // previous results.
        std::string page = pages_->BuildSearchResultsPage(criteria, hits, url);
        SetResultData(std::move(text), std::move(url), std::move(resID));
        NavigateTo(page);
    } catch (const Error& e) {
        Tell(e.what());
    }
}

void dmrClientRuntime::NavigateTo(const std::string& path, const std::string& anchor) {
    std::string target = path;
    // A generated page is written again under the same name: a fresh query makes the engine load
    // it anew instead of only moving to the anchor.
    if (StartsWith(path, CurrentProject().TempFolder + "/") &&
        !CurrentProject().TempFolder.empty()) {
        target += "?view=" + std::to_string(++pageViews_);
    }
    // lastPage_ keeps the bare path for matching the highlight. lastTarget_ keeps the view query,
    // so an in-page "#" link reuses it and only moves to the anchor.
    lastPage_ = path;
    lastTarget_ = target;
    if (!anchor.empty()) target += "#" + anchor;
    browser_.NavigatePassingThrough(target);
}

bool dmrClientRuntime::TakeFrameNavigation() {
    // Counts down to zero; a negative allowance also allows none.
    if (frameNavigations_ <= 0) return false;
    --frameNavigations_;
    return true;
}

void dmrClientRuntime::HighlightTerms(const std::string& terms) {
    auto start = std::chrono::steady_clock::now();
    std::vector<dmrNumberedTerm> list = HighlightTermList(terms);
    if (list.empty()) return;
    Pane* pane = browser_.WebBrowser();
    // When the pane does not become ready, no term is marked.
    if (pane && !pane->WaitReady()) return;
    for (const dmrNumberedTerm& t : list) {
        // Each term gets the class numbered by HighlightTermList.
        if (hooks_.markTerm) hooks_.markTerm(t.term, "DMRhighlightPen" + std::to_string(t.number));
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    DebugLog("highlight terms completed in: " + std::to_string(ms));
}

void dmrClientRuntime::SetSearchData(const std::string& criteria, const std::string& publication) {
    // rsCritData_ and rsPubData_ are parallel arrays kept the same length, since every change
    // erases or appends in both. An equal pair is removed and then appended as the newest. Past
    // kRecentSearchLimit (20), the oldest is dropped, so a 21st distinct search removes entry 0.
    for (size_t i = 0; i < rsCritData_.size(); ++i) {
        if (rsCritData_[i] == criteria && rsPubData_[i] == publication) {
            rsCritData_.erase(rsCritData_.begin() + static_cast<long>(i));
            rsPubData_.erase(rsPubData_.begin() + static_cast<long>(i));
            break;
        }
    }
    rsCritData_.push_back(criteria);
    rsPubData_.push_back(publication);
    if (rsCritData_.size() > kRecentSearchLimit) {
        rsCritData_.erase(rsCritData_.begin());
        rsPubData_.erase(rsPubData_.begin());
    }
}

void dmrClientRuntime::SetResultData(std::vector<std::string> text, std::vector<std::string> url,
                                     std::vector<std::string> resID) {
    resText_ = std::move(text);
    resUrl_ = std::move(url);
    resResID_ = std::move(resID);
}

void dmrClientRuntime::DMRFinalSetup() {
    auto captions = ToolbarCaptions(language_.language);
    // Without captions for the language, the toolbar and window caption are left as they are.
    if (captions.empty()) return;
    for (const auto& [key, caption] : captions) {
        if (hooks_.setToolbarCaption) hooks_.setToolbarCaption(key, caption);
    }
    if (hooks_.updateToolbar) hooks_.updateToolbar();
    if (hooks_.setWindowCaption) hooks_.setWindowCaption(WindowCaption(language_.language));
}

}  // namespace folia
