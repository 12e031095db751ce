// The runtime on the sample course with a scripted pane: starting, the dmrnav actions, chapter
// and progress pages, and answers kept in the reader's own progress file.
#include <gtest/gtest.h>

#include "browse/browse_fakes.h"
#include "common/test_support.h"
#include "runtime/dmr_client_runtime.h"
#include "runtime/dmr_language.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/xml_document.h"

namespace folia {
namespace {

using test::FakeDefinitions;
using test::FakePane;

// The sample course is only read from; several tests check that generated pages and stored answers
// land in the test's own folders and never inside this publication.
const std::string kCourse = std::string(FOLIA_SAMPLES) + "/lrn";

// Each hook wired in Start appends to one of these lists, so a test can compare exactly what the
// runtime asked its host to open, search, mark or caption; toolbarUpdates counts the update calls.
struct Recorded {
    std::vector<std::string> opened, external, searches, marks, captions, titles;
    int toolbarUpdates = 0;
};

// The fixture sets up the course and a browser object on a scripted pane; tests call Start to
// build the runtime, then drive it with Follow and read back the pane's navigations and the
// recorded hooks.
class RuntimeTest : public ::testing::Test {
  protected:
    // The current project is set before the browser object is built, and the pane is attached to
    // it; the runtime created later in Start works through this browser object.
    void SetUp() override {
        ProjectSettings settings;
        settings.Name = "Marsh Course";
        settings.RootFolder = kCourse;
        settings.LibraryFolder = kCourse + "/library";
        settings.ConfigFolder = kCourse + "/config";
        settings.TempFolder = temp_.path() + "/tempfiles";
        // Generated pages are expected under this folder, for example TempFolder +
        // "/english/showchapter.htm", so it is created before any page is written.
        CreateFolder(settings.TempFolder);
        SetCurrentProject(settings);
        browser_ = std::make_unique<lyBrowserObject>(std::make_shared<FakeDefinitions>(), ui_);
        browser_->SetWebBrowser(&pane_);
    }
    // Clears the language option the French tests set, so it does not carry over into other tests.
    void TearDown() override { SetCourseLanguageOption(""); }

    // Builds a fresh runtime and starts the project, which navigates the pane once to chapter one;
    // the reference returned stays valid until runtime_ is reset or Start is called again.
    dmrClientRuntime& Start() {
        dmrRuntimeHooks hooks;
        hooks.openFile = [this](const std::string& p) { rec_.opened.push_back(p); };
        hooks.openExternal = [this](const std::string& a) { rec_.external.push_back(a); };
        hooks.fullTextSearch = [this](const std::string& c) {
            rec_.searches.push_back(c);
            // The flag is read at each search rather than when the hook is made; false makes the
            // runtime search the course itself, as WithoutAnIndexTheCourseSearchesItself shows.
            return indexUsable_;
        };
        hooks.markTerm = [this](const std::string& t, const std::string& c) {
            rec_.marks.push_back(t + ":" + c);
        };
        hooks.setToolbarCaption = [this](const std::string& k, const std::string& c) {
            rec_.captions.push_back(k + "=" + c);
        };
        hooks.updateToolbar = [this] { ++rec_.toolbarUpdates; };
        hooks.setWindowCaption = [this](const std::string& t) { rec_.titles.push_back(t); };
        dmrRuntimeOptions options;
        // Media roots and the data folder both point into the test's folder, so video lookup and
        // the answers file never touch the real system or the publication.
        options.mediaRoots = {temp_.path() + "/media"};
        options.dataFolder = temp_.path() + "/data";
        runtime_ = std::make_unique<dmrClientRuntime>(*browser_, hooks, options);
        runtime_->dmrStartProject();
        return *runtime_;
    }
    // Follows a link as the browser object hands it over; true when it was cancelled.
    bool Follow(const std::string& link) {
        // Starts as not cancelled; DMRnavigate sets it when the runtime takes the link over and
        // navigates itself, which is what the tests read as true.
        bool cancel = false;
        runtime_->DMRnavigate(link, cancel);
        return cancel;
    }
    // Empty when the pane has not been navigated yet.
    std::string LastTarget() const {
        return pane_.navigations.empty() ? std::string() : pane_.navigations.back();
    }
    // Drops a query or fragment: ".../showchapter.htm#q2" gives ".../showchapter.htm"; without
    // either, find_first_of returns npos and the whole string is kept.
    static std::string PathOf(const std::string& target) {
        return target.substr(0, target.find_first_of("?#"));
    }
    // Built from the same data folder Start passes in options.dataFolder, so it names the file the
    // runtime writes.
    std::string AnswersFile() const { return CourseAnswersFile(temp_.path() + "/data", kCourse); }

    test::TempDir temp_;
    test::RecordingUserInterface ui_;
    FakePane pane_;
    // The runtime is built on *browser_ and declared after it, so it is destroyed first; temp_ is
    // declared first and outlives both, which lets the runtime's destructor still write answers
    // into it.
    std::unique_ptr<lyBrowserObject> browser_;
    std::unique_ptr<dmrClientRuntime> runtime_;
    Recorded rec_;
    bool indexUsable_ = true;
};

TEST_F(RuntimeTest, StartsInEnglishOnChapterOneInUtf8) {
    dmrClientRuntime& rt = Start();
    // Property names are matched case by case: "lang" is set, "LANG" is not.
    EXPECT_EQ(rt.GetProp("lang"), "english");
    EXPECT_EQ(rt.GetProp("LANG"), "");
    ASSERT_EQ(pane_.navigations.size(), 1u);
    std::string page = PathOf(LastTarget());
    EXPECT_EQ(page, CurrentProject().TempFolder + "/english/showchapter.htm");
    std::string html = ffgetFileAsString(page);
    // rfind with position 0 matches only at the start, so this checks that the page begins with
    // the generated-page marker.
    EXPECT_EQ(html.rfind(kGeneratedPageMeta, 0), 0u);
    EXPECT_NE(html.find("<h1 id=\"title\">Welcome</h1>"), std::string::npos);
    EXPECT_NE(html.find("mode: <span id=\"mode\">questions</span>"), std::string::npos);
    EXPECT_EQ(ui_.progressTexts.front(), "Loading LRN...");
    // Chapter one has no previous chapter, and the next one shown is 2.
    EXPECT_EQ(rt.PrevChapter(), "");
    EXPECT_EQ(rt.NextChapterShown(), "2");
    EXPECT_FALSE(rt.PassThrough());
    // The stand-in video beside the publication is found.
    EXPECT_EQ(rt.VideoFolder(), kCourse + "/video/");
    // Nothing is written into the publication.
    EXPECT_FALSE(FileExists(kCourse + "/library/dmrroot/english/showchapter.htm"));
    // The frame set is written into the temporary folder, not the publication.
    EXPECT_TRUE(FileExists(CurrentProject().TempFolder + "/frset.htm"));
}

TEST_F(RuntimeTest, ShowChapterInAnswersModeAtAnAnchor) {
    dmrClientRuntime& rt = Start();
    // True means the runtime cancelled the browser's navigation and navigated the pane itself,
    // with the anchor appended as a fragment.
    EXPECT_TRUE(Follow("dmrnav.htm?action=showchapter&mode=answers&chapter=3&anchor=q2"));
    EXPECT_EQ(rt.PrevChapter(), "2");
    EXPECT_EQ(rt.NextChapterShown(), "4");
    EXPECT_EQ(LastTarget().substr(LastTarget().size() - 3), "#q2");
    std::string html = ffgetFileAsString(PathOf(LastTarget()));
    EXPECT_NE(html.find("class=\"answer\""), std::string::npos);  // chanswer.xsl
    EXPECT_NE(html.find("Plants"), std::string::npos);
    // The same chapter in mode questions comes from showchapter.xsl.
    EXPECT_TRUE(Follow("dmrnav.htm?action=showchapter&amp;mode=questions&amp;chapter=3"));
    html = ffgetFileAsString(PathOf(LastTarget()));
    // The answer class is what tells the answers-mode page from the questions-mode page for the
    // same chapter.
    EXPECT_EQ(html.find("class=\"answer\""), std::string::npos);
    EXPECT_NE(html.find("Plants"), std::string::npos);
    // The runtime's own navigation passes the browser object unexamined.
    EXPECT_EQ(browser_->BeforeNavigate(LastTarget()), NavigationVerdict::Proceed);
    // A link to a place in the page moves within the page shown (not to the BASE folder).
    const std::string shown = LastTarget();
    EXPECT_TRUE(Follow("#q1"));
    EXPECT_EQ(LastTarget(), shown + "#q1");
    EXPECT_EQ(browser_->BeforeNavigate(LastTarget()), NavigationVerdict::Proceed);
}

TEST_F(RuntimeTest, ResumesAtTheChapterLeftAndFollowsNothingElse) {
    dmrClientRuntime& rt = Start();
    // Right after start the resume link is chapter 1 in questions mode.
    EXPECT_EQ(rt.ResumeLink(), "dmrnav.htm?action=showchapter&mode=questions&chapter=1");
    Follow("dmrnav.htm?action=showchapter&amp;mode=answers&amp;chapter=3");
    Follow("dmrnav.htm?action=nextchapter");
    const std::string link = rt.ResumeLink();
    // Chapter 3 was shown in answers mode, yet the link saved after the step names chapter 4 in
    // questions mode.
    EXPECT_EQ(link, "dmrnav.htm?action=showchapter&mode=questions&chapter=4");

    // Another reader's run starts at chapter 1 and is taken to chapter 4.
    runtime_.reset();
    // The new runtime starts over at chapter 1, so the navigation count is taken after that first
    // page.
    dmrClientRuntime& again = Start();
    const size_t before = pane_.navigations.size();
    // Resuming adds exactly one navigation; the page holds chapter 4's text and chapter 3 becomes
    // the previous one.
    again.ResumeAt(link);
    ASSERT_EQ(pane_.navigations.size(), before + 1);
    EXPECT_NE(ffgetFileAsString(PathOf(LastTarget())).find("Birds"), std::string::npos);
    EXPECT_EQ(again.PrevChapter(), "3");
    // A stored place comes from a file: only a chapter is followed, with a plain mode.
    for (const char* stored : {"dmrnav.htm?action=exlink&url=http://example.org/",
                               "dmrnav.htm?action=lrnvideo", "dmrnav.htm?action=showchapter",
                               "dmrnav.htm?action=showchapter&chapter=99", "other.htm"}) {
        // Each of these stored links is refused: no navigation is added and, checked below, no
        // external address is opened.
        again.ResumeAt(stored);
        EXPECT_EQ(pane_.navigations.size(), before + 1) << stored;
    }
    EXPECT_TRUE(rec_.external.empty());
    // A mode that is not recognised is replaced with questions in the link kept.
    again.ResumeAt("dmrnav.htm?action=showchapter&mode=x'%20or&chapter=2");
    EXPECT_EQ(again.ResumeLink(), "dmrnav.htm?action=showchapter&mode=questions&chapter=2");
}

TEST_F(RuntimeTest, StepBoundsDifferFromShowBounds) {
    dmrClientRuntime& rt = Start();
    // From chapter 14 the next step targets 15, which the sample lacks: the previous chapter
    // becomes 14, nothing is navigated, and a message names the missing chapter.
    Follow("dmrnav.htm?action=showchapter&mode=questions&chapter=14");
    size_t before = pane_.navigations.size();
    // Chapter 15 does not exist in the sample: the step is made and a message names the chapter.
    Follow("dmrnav.htm?action=nextchapter");
    EXPECT_EQ(rt.PrevChapter(), "14");
    EXPECT_EQ(rt.NextChapterShown(), "");
    EXPECT_EQ(pane_.navigations.size(), before);
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_NE(ui_.messages.back().text.find("has no chapter 15 in ezEnglish"), std::string::npos);
    Follow("dmrnav.htm?action=nextchapter");  // no next chapter: nothing happens
    EXPECT_EQ(rt.PrevChapter(), "14");
    Follow("dmrnav.htm?action=showchapter&mode=questions&chapter=15");
    // Asking to show chapter 15 directly still sets the next shown chapter to 16.
    EXPECT_EQ(rt.NextChapterShown(), "16");
    Follow("dmrnav.htm?action=showchapter&mode=questions&chapter=1");
    // From chapter 1 a previous step does nothing; a next step then lands on chapter 2, leaving 1
    // before and 3 after.
    Follow("dmrnav.htm?action=prevchapter");  // nothing before chapter 1
    EXPECT_EQ(rt.PrevChapter(), "");
    Follow("dmrnav.htm?action=nextchapter");
    EXPECT_EQ(rt.PrevChapter(), "1");
    EXPECT_EQ(rt.NextChapterShown(), "3");
    EXPECT_NE(ffgetFileAsString(PathOf(LastTarget())).find("Tides"), std::string::npos);
}

TEST_F(RuntimeTest, IgnoredLinksAndUnknownActions) {
    Start();
    size_t before = pane_.navigations.size();
    // A trailing "?" on the chapter value, or an EMBED parameter, leaves the link to the browser:
    // it is not cancelled and nothing is navigated.
    EXPECT_FALSE(Follow("dmrnav.htm?action=showchapter&chapter=2?"));
    EXPECT_FALSE(Follow("dmrnav.htm?EMBED=1&action=showchapter&chapter=2"));
    // An unknown action and a plain page are cancelled, yet nothing is navigated for them.
    EXPECT_TRUE(Follow("dmrnav.htm?action=fly"));
    EXPECT_TRUE(Follow("other.htm"));
    EXPECT_EQ(pane_.navigations.size(), before);
    // An already cancelled navigation is acted on.
    bool cancel = true;
    // Even with cancel already true, the help action navigates to the help page inside the
    // publication's dmrroot language folder.
    runtime_->DMRnavigate("dmrnav.htm?action=lrnhelp", cancel);
    EXPECT_EQ(LastTarget(), kCourse + "/library/dmrroot/english/help.htm");
}

TEST_F(RuntimeTest, ChapterFiveIsTheProgressPageAndAnswersAreKept) {
    dmrClientRuntime& rt = Start();
    // Chapter 5 is shown as the generated progress page, and answers are pending while it is up.
    Follow("dmrnav.htm?action=showchapter&mode=questions&chapter=5");
    EXPECT_TRUE(rt.AnswersPending());
    EXPECT_EQ(PathOf(LastTarget()), CurrentProject().TempFolder + "/showprogress.htm");
    std::string html = ffgetFileAsString(PathOf(LastTarget()));
    EXPECT_NE(html.find("id=\"col4_1\""), std::string::npos);

    // The pane serves field values by "colN_M.value"; leaving the page by a step reads them and
    // writes them to the reader's answers file.
    pane_.properties["col4_1.value"] = "mud flats";
    pane_.properties["col6_1.value"] = "caf\xC3\xA9 & <tide>";
    pane_.properties["col7_3.value"] = "";
    Follow("dmrnav.htm?action=nextchapter");
    EXPECT_FALSE(rt.AnswersPending());
    XmlDocument stored = xLoadXML(AnswersFile(), nullptr);
    ASSERT_FALSE(stored.Empty());
    std::string text = ffgetFileAsString(AnswersFile());
    EXPECT_NE(text.find("<col4ans>mud flats</col4ans>"), std::string::npos);
    // Stored text is escaped for XML: "&" becomes "&amp;" and "<", ">" become "&lt;", "&gt;",
    // while UTF-8 text is kept as is.
    EXPECT_NE(text.find("caf\xC3\xA9 &amp; &lt;tide&gt;"), std::string::npos);
    // The publication's own progress file is untouched.
    EXPECT_EQ(ffgetFileAsString(kCourse + "/library/dmrroot/progress.xml").find("mud"),
              std::string::npos);

    // Back on the progress page the answers are shown; a row whose field is missing keeps its
    // stored answer.
    Follow("dmrnav.htm?action=prevchapter");
    html = ffgetFileAsString(PathOf(LastTarget()));
    EXPECT_NE(html.find("value=\"mud flats\""), std::string::npos);
    pane_.properties.clear();
    pane_.properties["col4_2.value"] = "second";
    // Only col4_2 is given now; storing again keeps the earlier col4_1 answer beside the new one.
    Follow("dmrnav.htm?action=showchapter&mode=questions&chapter=1");
    text = ffgetFileAsString(AnswersFile());
    EXPECT_NE(text.find("<col4ans>mud flats</col4ans>"), std::string::npos);
    EXPECT_NE(text.find("<col4ans>second</col4ans>"), std::string::npos);
}

TEST_F(RuntimeTest, VideoHelpPictureLinksAndPrint) {
    Start();
    // The video name is resolved in the video folder and handed to the openFile hook; a name
    // climbing out with "../" is not opened.
    Follow("dmrnav.htm?action=lrnvideo&video=tbs01.mpg");
    ASSERT_EQ(rec_.opened.size(), 1u);
    EXPECT_EQ(rec_.opened[0], kCourse + "/video/tbs01.mpg");
    Follow("dmrnav.htm?action=lrnvideo&video=../lrn.ezp");
    EXPECT_EQ(rec_.opened.size(), 1u);

    Follow("dmrnav.htm?action=exlink&url=https://example.org/marsh");
    // Only the https address reaches the external hook; the file URL is dropped.
    Follow("dmrnav.htm?action=exlink&url=file:///etc/passwd");
    ASSERT_EQ(rec_.external.size(), 1u);
    EXPECT_EQ(rec_.external[0], "https://example.org/marsh");

    Follow("marsh.gif");
    EXPECT_EQ(LastTarget(), kCourse + "/library/dmrroot/english/marsh.gif");
    // A picture elsewhere in the publication is shown; one outside it is not.
    Follow("../../../config/other.gif");
    EXPECT_EQ(LastTarget(), kCourse + "/config/other.gif");
    size_t before = pane_.navigations.size();
    for (const char* outside : {"../../../../secret.gif", "..%2F..%2F..%2F..%2Fsecret.gif"}) {
        Follow(outside);
        EXPECT_EQ(pane_.navigations.size(), before) << outside;
    }

    Follow("dmrnav.htm?action=lrnprint");
    EXPECT_EQ(pane_.commands.back(), 6);

    // A publication with a usable full-text index searches it; the runtime keeps the search.
    before = pane_.navigations.size();
    Follow("dmrnav.htm?action=search&criteria=salt%20marsh");
    ASSERT_EQ(rec_.searches.size(), 1u);
    EXPECT_EQ(rec_.searches[0], "salt marsh");
    EXPECT_EQ(pane_.navigations.size(), before);
    // rs_Length is the highest index, not the count: one kept search gives 0. res_length is -1
    // when the runtime holds no results of its own.
    EXPECT_EQ(runtime_->rs_Length(), 0);
    EXPECT_EQ(runtime_->rs_Item(0), "salt marsh");
    EXPECT_EQ(runtime_->rs_CritData(0), "salt marsh");
    EXPECT_EQ(runtime_->rs_pubdata(0), "Marsh Course");
    EXPECT_EQ(runtime_->res_length(), -1);
    EXPECT_EQ(runtime_->res_textData(0), "");
    // "%20" decodes to a blank criterion, so the hook is not called again.
    Follow("dmrnav.htm?action=search&criteria=%20");  // blank criteria: nothing
    EXPECT_EQ(rec_.searches.size(), 1u);
}

TEST_F(RuntimeTest, WithoutAnIndexTheCourseSearchesItself) {
    indexUsable_ = false;
    dmrClientRuntime& rt = Start();
    Follow("dmrnav.htm?action=search&criteria=mud");
    Follow("dmrnav.htm?action=search&criteria=tide%20%26%20creeks");
    // Repeating "mud" moves it to the end: the list goes [mud, tide & creeks] then [tide & creeks,
    // mud], so rs_Length is 1.
    Follow("dmrnav.htm?action=search&criteria=mud");  // searched again: the newest
    ASSERT_EQ(rt.rs_Length(), 1);
    EXPECT_EQ(rt.rs_Item(0), "tide & creeks");
    EXPECT_EQ(rt.rs_Item(1), "mud");
    // The results: one per chapter, each shown by the runtime with the terms marked.
    ASSERT_EQ(rt.res_length(), 1);
    EXPECT_EQ(rt.res_resIDData(0), "2");
    EXPECT_EQ(rt.res_resIDData(1), "4");
    EXPECT_EQ(rt.res_textData(0).rfind("Tides \xE2\x80\x94 ", 0), 0u);
    EXPECT_NE(rt.res_textData(0).find("Mud flats"), std::string::npos);
    EXPECT_EQ(rt.res_urlData(1),
              "dmrnav.htm?action=showchapter&mode=questions&chapter=4&highlight=mud");
    std::string page = PathOf(LastTarget());
    EXPECT_EQ(page, CurrentProject().TempFolder + "/searchresults.htm");
    std::string html = ffgetFileAsString(page);
    EXPECT_EQ(html.rfind(kGeneratedPageMeta, 0), 0u);
    EXPECT_NE(html.find("<p id=\"summary\">2 chapters found</p>"), std::string::npos);
    // Inside the page's href the ampersands of the result URL are escaped as "&amp;".
    EXPECT_NE(html.find("<a id=\"result2\" href=\"dmrnav.htm?action=showchapter&amp;mode="
                        "questions&amp;chapter=4&amp;highlight=mud\">Birds</a>"),
              std::string::npos);

    // Opening a result shows the chapter; its terms are marked once it has loaded.
    Follow(rt.res_urlData(0));
    EXPECT_EQ(PathOf(LastTarget()), CurrentProject().TempFolder + "/english/showchapter.htm");
    EXPECT_TRUE(rec_.marks.empty());
    // Marking waits for the chapter to finish loading and for the pane's deferred work; a query on
    // the completed address still matches the chapter shown.
    runtime_->DMRdocumentComplete(PathOf(LastTarget()) + "?view=9");
    pane_.RunDeferred();
    EXPECT_EQ(rec_.marks, (std::vector<std::string>{"mud:DMRhighlightPen1"}));
    // A second completion of the same page does not mark the terms again.
    runtime_->DMRdocumentComplete(LastTarget());  // marked once
    pane_.RunDeferred();
    EXPECT_EQ(rec_.marks.size(), 1u);

    Follow("dmrnav.htm?action=search&criteria=volcano");
    // A search with no matches leaves no results and shows a page saying so.
    EXPECT_EQ(rt.res_length(), -1);
    EXPECT_NE(ffgetFileAsString(PathOf(LastTarget())).find("No Results Found"), std::string::npos);
}

TEST_F(RuntimeTest, FrenchResultsPageIsInFrench) {
    indexUsable_ = false;
    SetCourseLanguageOption("french");
    dmrClientRuntime& rt = Start();
    // The criterion is percent-encoded UTF-8; with the French option the results page and its
    // summary come out in French.
    Follow("dmrnav.htm?action=search&criteria=mar%C3%A9e");
    ASSERT_EQ(rt.res_length(), 1);
    std::string html = ffgetFileAsString(PathOf(LastTarget()));
    EXPECT_NE(html.find("2 chapitres trouv\xC3\xA9s"), std::string::npos);
    EXPECT_NE(html.find("R\xC3\xA9sultats de la recherche"), std::string::npos);
    Follow("dmrnav.htm?action=search&criteria=tide");
    EXPECT_NE(ffgetFileAsString(PathOf(LastTarget())).find("Aucun r\xC3\xA9sultat"),
              std::string::npos);
}

TEST_F(RuntimeTest, AnswersTypedAreKeptHoweverTheProgressPageIsLeft) {
    dmrClientRuntime& rt = Start();
    Follow("dmrnav.htm?action=showchapter&mode=questions&chapter=5");
    const std::string progress = LastTarget();
    // Fields of other pages, and other fields, are not answers.
    rt.AnswerTyped(kCourse + "/library/dmrroot/english/help.htm", "col4_1", "elsewhere");
    rt.AnswerTyped(progress, "search", "x");
    EXPECT_FALSE(rt.HasTypedAnswers());
    rt.AnswerTyped(progress, "col4_1", "redshank");
    rt.AnswerTyped(progress, "col7_3", "avocet");
    EXPECT_TRUE(rt.HasTypedAnswers());
    // Storing on a pause writes what was typed so far to the answers file.
    rt.StoreTypedAnswers();  // the typing paused
    EXPECT_NE(ffgetFileAsString(AnswersFile()).find("<col4ans>redshank</col4ans>"),
              std::string::npos);

    // Left by a way that does not pass the runtime (history Back): stored as typed when the
    // other page has loaded.
    rt.AnswerTyped(progress, "col6_2", "curlew");
    // When another page completes loading, the typed answers, including the earlier avocet, are
    // stored and nothing is left pending.
    runtime_->DMRdocumentComplete(kCourse + "/library/dmrroot/english/help.htm");
    std::string text = ffgetFileAsString(AnswersFile());
    EXPECT_NE(text.find("<col6ans>curlew</col6ans>"), std::string::npos);
    EXPECT_NE(text.find("<col7ans>avocet</col7ans>"), std::string::npos);
    EXPECT_FALSE(rt.AnswersPending());

    // Back on the progress page by history, the window closes: the page's fields are read.
    runtime_->DMRdocumentComplete(progress);
    EXPECT_TRUE(rt.AnswersPending());
    pane_.address = progress;
    pane_.properties["col4_3.value"] = "glasswort";
    rt.ProjectClosing();
    EXPECT_NE(ffgetFileAsString(AnswersFile()).find("<col4ans>glasswort</col4ans>"),
              std::string::npos);

    // What was typed last is stored when the runtime goes, without the page.
    rt.AnswerTyped(progress, "col4_2", "sea lavender");
    // Destroying the runtime stores what was typed last, without reading the page.
    runtime_.reset();
    EXPECT_NE(ffgetFileAsString(AnswersFile()).find("<col4ans>sea lavender</col4ans>"),
              std::string::npos);
}

TEST_F(RuntimeTest, VideoOnRemovableMediaComesFirst) {
    test::TempDir media;
    media.Write("usb/VIDEO/tbs01.mpg", "x");
    // A media root is searched first, for a VIDEO folder one level below it; otherwise the
    // course's video folder is used, and the result is empty when neither exists.
    EXPECT_EQ(FindVideoFolder({media.path()}, {kCourse}), media.path() + "/usb/VIDEO/");
    EXPECT_EQ(FindVideoFolder({media.path() + "/none"}, {kCourse}), kCourse + "/video/");
    EXPECT_EQ(FindVideoFolder({}, {temp_.path()}), "");
}

TEST_F(RuntimeTest, FrenchSetsCaptionsAndTitle) {
    SetCourseLanguageOption("french");
    dmrClientRuntime& rt = Start();
    EXPECT_EQ(rt.Language().folder, "ezFrench");
    EXPECT_NE(ffgetFileAsString(PathOf(LastTarget())).find("Bienvenue"), std::string::npos);
    // With French, final setup sets seven toolbar captions, updates the toolbar once and sets one
    // window title.
    rt.DMRFinalSetup();
    EXPECT_EQ(rec_.captions.size(), 7u);
    EXPECT_EQ(rec_.captions[0], "t10m1=Accueil");
    EXPECT_EQ(rec_.toolbarUpdates, 1);
    ASSERT_EQ(rec_.titles.size(), 1u);
    EXPECT_EQ(rec_.titles[0], "FRQBilan");
}

TEST_F(RuntimeTest, EnglishKeepsTheToolbarDefinition) {
    dmrClientRuntime& rt = Start();
    rt.DMRFinalSetup();
    // English leaves captions and title alone.
    EXPECT_TRUE(rec_.captions.empty());
    EXPECT_TRUE(rec_.titles.empty());
}

TEST_F(RuntimeTest, HighlightTermsMarksEachTermAndLogs) {
    // Capture is started before the runtime so its timing line is caught.
    InitDebugLogCapture();
    dmrClientRuntime& rt = Start();
    // Terms are split at the comma and trimmed, each marked with its own pen; a text with no
    // usable term marks nothing.
    rt.HighlightTerms(" tide, marsh ");
    ASSERT_EQ(rec_.marks.size(), 2u);
    EXPECT_EQ(rec_.marks[0], "tide:DMRhighlightPen1");
    EXPECT_EQ(rec_.marks[1], "marsh:DMRhighlightPen3");
    EXPECT_NE(CapturedDebugLog().find("highlight terms completed in: "), std::string::npos);
    rt.HighlightTerms("!!");
    EXPECT_EQ(rec_.marks.size(), 2u);
}

TEST_F(RuntimeTest, FrameNavigationAllowanceIsUsedUp) {
    dmrClientRuntime& rt = Start();
    // The allowance starts at zero; granting two lets exactly two takes succeed before it is used
    // up.
    EXPECT_FALSE(rt.TakeFrameNavigation());
    rt.AllowFrameNavigations(2);
    EXPECT_TRUE(rt.TakeFrameNavigation());
    EXPECT_TRUE(rt.TakeFrameNavigation());
    EXPECT_FALSE(rt.TakeFrameNavigation());
}

}  // namespace
}  // namespace folia
