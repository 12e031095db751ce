// The page shown and its annotations across a new edition: a highlight and a note whose words
// moved are drawn at them, one whose words are gone is not drawn, and a page the engine shows
// otherwise than its file reads changes nothing.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "annotations/usg_reanchor.h"
#include "annotations/usg_text.h"
#include "annotations/usg_usr_sig.h"
#include "browse/ly_browser_object.h"
#include "browse_fakes.h"
#include "common/test_support.h"
#include "startup/project_settings.h"
#include "support/files.h"

namespace folia {
namespace {

using namespace test;

// A page that answers with the text its file gives (or with other runs, when disagreeing).
class FilePage : public lyAnnotationPage {
  public:
    std::string file;
    bool disagree = false;
    std::vector<std::pair<long, long>> drawn;
    std::vector<std::pair<int32_t, int32_t>> markers;

    void SetBodyCursor(const std::string&) override {}
    std::vector<int32_t> DrawNoteMarkers(const std::vector<std::pair<int32_t, int32_t>>& notes,
                                         const std::string&, long) override {
        markers = notes;
        return {};
    }
    std::optional<long> OffsetTop(int32_t) override { return std::nullopt; }
    std::optional<lyElementBox> ElementBox(int32_t) override { return std::nullopt; }
    std::optional<lyPageText> PageText() override {
        lyPageText t;
        t.runs = ReadPageText(ffgetFileAsString(file)).runs;
        if (disagree) t.runs.push_back({3, {1}});
        return t;
    }
    bool DrawHighlightMarks(const std::vector<std::pair<long, long>>& ranges) override {
        drawn = ranges;
        return true;
    }
    std::optional<int32_t> ElementAtMiddle() override { return std::nullopt; }
    std::string Title() override { return {}; }
};

const char* const kOld =
    "<html><head><title>Pumps</title></head><body><p>Close the <i>inlet valve</i> before you "
    "start the pump.</p><p>Check the oil level.</p></body></html>";
const char* const kNew =
    "<html><head><title>Pumps</title></head><body><p>A new paragraph.</p><p>Close the <i>inlet "
    "valve</i> before you start the pump.</p></body></html>";

void Age(const std::string& file, long seconds) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    utimbuf times{st.st_atime, st.st_mtime + seconds};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
}

// The process-wide signature the test makes goes with it.
struct SignatureReleased {
    ~SignatureReleased() { ReleaseUserSignature(); }
};

TEST(BrowserReanchor, MovedWordsAreDrawnWhereTheyAreNowAndLostOnesNotAtAll) {
    SignatureReleased released;
    for (bool disagree : {false, true}) {
        SCOPED_TRACE(disagree ? "the engine shows other text" : "the engine agrees");
        TempDir dir;
        ProjectSettings project = UseTestProject(dir.path(), "home.ezc");
        auto definitions = std::make_shared<FakeDefinitions>();
        RecordingUserInterface ui;
        FakePane pane;
        lyBrowserObject browser(definitions, ui);
        browser.SetWebBrowser(&pane);
        const std::string page = dir.Write("library/pages/two.htm", kOld);
        const std::string def = dir.Write("library/pages/two.ezc", "<ezHTMLStaticPage/>");
        definitions->definitions[def] = {page, "", "two.htm", {}};
        dir.Write("library/book.ezs", SpineXml({{2, "TWO", "two.ezc", false, true}}));
        project.StartupFile = "book.ezs";
        SetCurrentProject(project);
        UserSignatureLoadStep(nullptr)(project);
        usgUsrSig& sig = *CurrentUserSignature();
        FilePage shown;
        shown.file = page;
        shown.disagree = disagree;
        browser.SetAnnotationPage(&shown);
        browser.LaunchProject();
        ASSERT_FALSE(browser.CurrentPageRef().empty());

        // Made on the old edition: a highlight on "start the pump", one on "oil level", a note
        // on the first paragraph.
        const usgPageText old = ReadPageText(kOld);
        auto add = [&](const std::string& words) {
            usgHighlight* h =
                sig.Highlights().Add(browser.CurrentPageRef(), browser.CurrentPageRelRoot(),
                                     browser.CurrentPageVersion(), 0, true, "all", 0, 0, 0, 0, 1);
            const long at = static_cast<long>(old.text.find(usgToUtf32(words)));
            EXPECT_TRUE(PlaceHighlight(old, at, static_cast<long>(words.size()), *h));
            return h;
        };
        usgHighlight* moved = add("start the pump");
        usgHighlight* lost = add("oil level");
        const usgHighlight placed = *moved;
        usgNote* note = sig.Notes().Add(browser.CurrentPageRef(), browser.CurrentPageRelRoot(),
                                        browser.CurrentPageVersion(), 4, true, "all", 0);
        browser.DrawNotes();  // takes the note's words while the page is as it was
        EXPECT_EQ(note->Quote.Exact,
                  disagree ? "" : "Close the inlet valve before you start the pump.");

        WriteFileAsString(page, kNew);
        Age(page, 3600);
        browser.GoHome();
        browser.DrawHighlights();
        browser.DrawNotes();
        const usgPageText now = ReadPageText(kNew);
        if (disagree) {
            EXPECT_TRUE(shown.drawn.empty());
            EXPECT_TRUE(shown.markers.empty());
            EXPECT_EQ(moved->OffsetCharStart, placed.OffsetCharStart);
            EXPECT_EQ(moved->PageVersion, placed.PageVersion);
            continue;
        }
        ASSERT_EQ(shown.drawn.size(), 1u);
        EXPECT_EQ(usgToUtf8(now.text.substr(shown.drawn[0].first, shown.drawn[0].second)),
                  "start the pump");
        EXPECT_EQ(moved->PageVersion, browser.CurrentPageVersion());
        // Not in this page: left for re-anchoring across the publication, never drawn.
        EXPECT_FALSE(lost->Orphaned);
        EXPECT_NE(lost->PageVersion, browser.CurrentPageVersion());
        ASSERT_EQ(shown.markers.size(), 1u);
        EXPECT_EQ(shown.markers[0].second, 5);  // the paragraph after the new one
    }
}

}  // namespace
}  // namespace folia
