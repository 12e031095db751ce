// Quotes and page places kept with annotations, the page text they are read from, and finding
// annotations again in a new edition.

#include <gtest/gtest.h>

#include <map>

#include "annotations/usg_page_text.h"
#include "annotations/usg_reanchor.h"
#include "annotations/usg_text.h"
#include "annotations/usg_usr_sig.h"
#include "common/test_support.h"
#include "support/error.h"

namespace folia {
namespace {

const usgDateTime kOld{2025, 1, 2, 3, 4, 5};
const usgDateTime kNew{2026, 6, 7, 8, 9, 10};

std::string Page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

std::string Text(const usgPageText& page, long start, long length) {
    return usgToUtf8(std::u32string_view(page.text).substr(start, length));
}

TEST(UsgPageText, CountsCharactersAndElementsAsThePageShowsThem) {
    usgPageText page = ReadPageText(
        Page("A  title",
             "<p>Hello  <b>big</b>\n world</p><p> Two&amp;\xC3\xA9</p><script>x</script>"
             "<pre>a  b</pre>"));
    EXPECT_EQ(usgToUtf8(page.text),
              "Hello big worldTwo&\xC3\xA9"
              "a  b");
    EXPECT_EQ(page.title, "A title");
    // html 0, head 1, title 2, body 3, p 4, b 5, p 6, script 7, pre 8
    ASSERT_EQ(page.spans.size(), 9u);
    EXPECT_EQ(page.spans[5], std::make_pair(6L, 9L));
    EXPECT_EQ(page.spans[6], std::make_pair(15L, 20L));
    EXPECT_EQ(page.ElementHolding(6, 3), 5);
    EXPECT_EQ(page.ElementHolding(4, 4), 4);
    EXPECT_EQ(page.ElementHolding(13, 4), 3);
    ASSERT_EQ(page.runs.size(), 5u);
    EXPECT_EQ(page.runs[1].elements, (std::vector<int32_t>{5, 4, 3}));

    // A page without HEAD still counts the one a browser makes.
    usgPageText bare = ReadPageText("<html><body><p>x</p></body></html>");
    EXPECT_EQ(bare.ElementHolding(0, 1), 3);
    // Bytes that are not UTF-8 are read in the project's code page.
    EXPECT_EQ(usgToUtf8(ReadPageText(Page("", "<p>caf\xE9</p>")).text), "caf\xC3\xA9");
}

TEST(UserSignatureFile, FindingFieldsRoundTripAfterTheStoredForm) {
    test::TempDir dir;
    usgUsrSig sig(dir.path());
    sig.SetProjectFile(dir.Write("demo.ezp", "<ezProject/>"));
    usgHighlight* h = sig.Highlights().Add("p.htm", "\\lib", kOld, 4, true, "all", 0, 4, 2, 5, 1);
    h->Quote = {"words \xE2\x80\x9Cquoted\xE2\x80\x9D", " before ", "after  two", 17};
    h->Place = {"Chapter & One", "LEAFKEY", {"Part <1>", "", "Section"}};
    usgNote* n = sig.Notes().Add("p.htm", "", kOld, 3, true, "all", 0);
    n->Orphaned = true;
    n->Quote.Exact = "x";
    sig.Bookmarks().Add("q.htm", "", kOld, 2, true, "all", 0, "mark", 0, kOld, 1);
    sig.Save(nullptr);

    const std::string file = test::ReadFile(sig.FileName());
    // The stored form's children come first, as before; the new ones follow them.
    EXPECT_NE(file.find("<un>all</un>\n      <q>\n        <x>words"), std::string::npos) << file;
    EXPECT_NE(file.find("<lost>True</lost>"), std::string::npos);

    usgUsrSig back(dir.path());
    ASSERT_TRUE(back.Load(nullptr));
    EXPECT_TRUE(back.LoadProblems().empty());
    const usgHighlight* hb = back.Highlights().item(h->ID);
    ASSERT_NE(hb, nullptr);
    EXPECT_EQ(hb->Quote, h->Quote);
    EXPECT_EQ(hb->Place, h->Place);
    EXPECT_EQ(hb->CharLength, 5);
    EXPECT_FALSE(hb->Orphaned);
    EXPECT_TRUE(back.Notes().item(n->ID)->Orphaned);
    EXPECT_EQ(back.Notes().item(n->ID)->Quote.Start, -1);
    const usgBookmark* b = back.Bookmarks().item(1);
    EXPECT_EQ(b->Quote, usgTextQuote{});
    EXPECT_EQ(b->Place, usgPagePlace{});
    EXPECT_FALSE(back.Dirty());
    // A change of the quote alone is a change to save and to merge.
    back.Highlights().item(h->ID)->Quote.Prefix = "other";
    EXPECT_TRUE(back.Dirty());
}

TEST(UserSignatureFile, AnUnreadableQuotePositionIsReportedAndReadAsUnknown) {
    test::TempDir dir;
    dir.Write("UsrSig.ezh",
              "<usgUsrSig><initNode/><usgHighlights><h><id>3</id><pr>p.htm</pr><q><x>w</x>"
              "<o>many</o></q></h></usgHighlights></usgUsrSig>");
    usgUsrSig sig(dir.path());
    ASSERT_TRUE(sig.Load(nullptr));
    EXPECT_EQ(sig.Highlights().item(3)->Quote.Start, -1);
    EXPECT_EQ(sig.Highlights().item(3)->Quote.Exact, "w");
    ASSERT_EQ(sig.LoadProblems().size(), 1u);
    EXPECT_NE(sig.LoadProblems()[0].find("highlight 1"), std::string::npos);
}

// A publication of named pages; every page has its own leaf key and title unless set.
struct Edition {
    std::map<std::string, std::string> html;
    std::vector<usgPage> pages;
    void Add(const std::string& ref, const std::string& body, const std::string& key = {},
             const std::string& title = {}, usgDateTime version = kOld) {
        html[ref] = Page(title.empty() ? ref : title, body);
        pages.push_back(
            {ref, "", version, {title.empty() ? ref : title, key.empty() ? ref : key, {"Book"}}});
    }
    usgPublicationPages Pages() const {
        return usgPublicationPages(pages, [this](const usgPage& p) {
            auto it = html.find(p.PageRef);
            if (it == html.end()) throw Error("no page " + p.PageRef);
            return it->second;
        });
    }
};

// A highlight of the first occurrence of `words` (the `nth` when given) on a page of `old`.
usgHighlight* HighlightOn(usgRecords& r, usgPublicationPages& pages, const std::string& ref,
                          const std::string& words, int nth = 0) {
    const long i = pages.Find(ref, "");
    const usgPageText* text = pages.Text(i);
    size_t at = text->text.find(usgToUtf32(words));
    while (nth-- > 0) at = text->text.find(usgToUtf32(words), at + 1);
    usgHighlight* h =
        r.Highlights().Add(ref, "", pages.Pages()[i].Version, 0, true, "all", 0, 0, 0, 0, 1);
    EXPECT_TRUE(PlaceHighlight(*text, static_cast<long>(at),
                               static_cast<long>(usgToUtf32(words).size()), *h));
    h->Place = pages.Pages()[i].Place;
    return h;
}

// The characters a highlight's stored place names in the edition.
std::string Drawn(usgPublicationPages& pages, const usgHighlight& h) {
    const long i = pages.Find(h.PageRef, h.PageRelRoot);
    if (i < 0) return "(no page)";
    const usgPageText* text = pages.Text(i);
    auto start = FindTextSelection(text->runs, {h.SourceIndex, h.OffsetCharStart, h.CharLength});
    return start ? Text(*text, *start, h.CharLength) : "(nothing)";
}

const char* const kBody =
    "<h1>Pumps</h1><p>Close the <i>inlet valve</i> before you start the pump.</p>"
    "<p>Check the oil. Check the oil level again after a minute.</p>";

struct Case {
    const char* name;
    const char* words;
    int nth;
    // The new edition of page "a.htm" (empty: the page is gone) and of a second page "b.htm".
    const char* newA;
    const char* newB;
    const char* newARef;  // the name page a has in the new edition
    usgAnchorOutcome outcome;
    const char* drawnOn;  // the page it is drawn on afterwards
};

TEST(UsgReanchor, HighlightsAreKeptMovedOrOrphanedNeverDrawnOverOtherText) {
    const Case cases[] = {
        {"unchanged page", "inlet valve", 0, kBody, "<p>Other</p>", "a.htm", usgAnchorOutcome::Kept,
         "a.htm"},
        {"paragraph inserted above", "before you start", 0,
         "<p>New safety text.</p><h1>Pumps</h1><p>Close the <i>inlet valve</i> before you start "
         "the pump.</p>",
         "<p>Other</p>", "a.htm", usgAnchorOutcome::Moved, "a.htm"},
        {"words changed before its element", "inlet valve", 0,
         "<h1>Pumps</h1><p>Always shut the <i>inlet valve</i> first.</p>", "<p>Other</p>", "a.htm",
         usgAnchorOutcome::Kept, "a.htm"},
        {"words changed before it in its element", "start the pump", 0,
         "<h1>Pumps</h1><p>Close the <i>inlet valve</i>, wait, then start the pump.</p>",
         "<p>Other</p>", "a.htm", usgAnchorOutcome::Moved, "a.htm"},
        {"the second of two repeats, chosen by the words after it", "Check the oil", 1,
         "<p>Intro.</p><p>Check the oil level again after a minute. Check the oil.</p>",
         "<p>Other</p>", "a.htm", usgAnchorOutcome::Moved, "a.htm"},
        {"other blanks and quotation marks", "start the pump", 0,
         "<p>Close the inlet valve before you start&nbsp;the   pump.</p>", "<p>Other</p>", "a.htm",
         usgAnchorOutcome::Moved, "a.htm"},
        {"sentence deleted", "before you start", 0, "<h1>Pumps</h1><p>Check the oil.</p>",
         "<p>Other</p>", "a.htm", usgAnchorOutcome::Orphaned, "a.htm"},
        {"page renamed, same leaf", "inlet valve", 0, kBody, "<p>Other</p>", "a2.htm",
         usgAnchorOutcome::Moved, "a2.htm"},
        {"section moved to another page", "Check the oil level again", 0, "<p>Only pumps.</p>",
         "<p>Oil</p><p>Check the oil level again after a minute.</p>", "a.htm",
         usgAnchorOutcome::Moved, "b.htm"},
        {"page gone, words nowhere", "inlet valve", 0, "", "<p>Other</p>", "a.htm",
         usgAnchorOutcome::Orphaned, "a.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edition old;
        old.Add("a.htm", kBody);
        old.Add("b.htm", "<p>Other</p>");
        usgPublicationPages oldPages = old.Pages();
        usgRecords records;
        usgHighlight* h = HighlightOn(records, oldPages, "a.htm", c.words, c.nth);
        const usgHighlight before = *h;
        ASSERT_EQ(Drawn(oldPages, *h), c.words);

        Edition next;
        if (*c.newA) next.Add(c.newARef, c.newA, "a.htm", "a.htm", kNew);
        next.Add("b.htm", c.newB, "b.htm", "b.htm", kNew);
        usgPublicationPages newPages = next.Pages();
        auto reports = ReanchorAll(records, newPages);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].outcome, c.outcome) << reports[0].how;
        EXPECT_EQ(h->PageRef, c.drawnOn);
        if (c.outcome == usgAnchorOutcome::Orphaned) {
            EXPECT_TRUE(h->Orphaned);
            EXPECT_EQ(h->Quote, before.Quote);
            EXPECT_EQ(h->OffsetCharStart, before.OffsetCharStart);
            EXPECT_EQ(reports[0].before.PageRef, "a.htm");
            continue;
        }
        EXPECT_FALSE(h->Orphaned);
        EXPECT_EQ(h->PageVersion, kNew);
        // Never drawn over other text: the stored place names the quoted words.
        EXPECT_EQ(Drawn(newPages, *h), h->Quote.Exact);
        if (std::string(c.name) != "other blanks and quotation marks") {
            EXPECT_EQ(h->Quote.Exact, c.words);
        }
        if (c.nth == 1) {
            EXPECT_EQ(h->Quote.Start, 6);  // the one followed by " level again"
        }
        // A second run keeps it where it is.
        auto again = ReanchorAll(records, newPages);
        EXPECT_EQ(again[0].outcome, usgAnchorOutcome::Kept) << again[0].how;
    }
}

TEST(UsgReanchor, NotesAndBookmarksFollowTheirElement) {
    Edition old;
    old.Add("a.htm", kBody);
    usgPublicationPages oldPages = old.Pages();
    usgRecords records;
    // A note made before quotes were kept, on the second paragraph (html, head, title, body,
    // h1, p, i, p: index 7).
    usgNote* note = records.Notes().Add("a.htm", "", kOld, 7, true, "all", 0);
    usgBookmark* mark =
        records.Bookmarks().Add("a.htm", "", kOld, 7, true, "all", 0, "Oil", 0, kOld, 1);
    mark->Quote.Exact = "stale";  // words the page does not have
    auto first = ReanchorAll(records, oldPages);
    EXPECT_EQ(first[0].outcome, usgAnchorOutcome::Kept) << first[0].how;
    EXPECT_EQ(note->Quote.Exact, "Check the oil. Check the oil level again after a minute.");
    EXPECT_EQ(note->Place.Title, "a.htm");
    // The version stamp says the page is as it was when the bookmark was made.
    EXPECT_EQ(first[1].outcome, usgAnchorOutcome::Kept);

    Edition next;
    next.Add("a.htm", std::string("<p>Inserted.</p>") + kBody, "", "", kNew);
    usgPublicationPages newPages = next.Pages();
    auto second = ReanchorAll(records, newPages);
    EXPECT_EQ(second[0].outcome, usgAnchorOutcome::Moved);
    EXPECT_EQ(note->SourceIndex, 8);
    EXPECT_EQ(second[1].outcome, usgAnchorOutcome::Orphaned);

    // A record without a quote whose page changed cannot be checked, so it is orphaned.
    usgNote* old2 = records.Notes().Add("a.htm", "", kOld, 5, true, "all", 0);
    auto third = ReanchorAll(records, newPages);
    EXPECT_EQ(third[1].outcome, usgAnchorOutcome::Orphaned);
    EXPECT_TRUE(old2->Orphaned);
    EXPECT_EQ(old2->SourceIndex, 5);
}

TEST(UsgReanchor, ShortWordsMoveToAnUnrelatedPageOnlyWithTheirContext) {
    Edition old;
    old.Add("a.htm", "<p>Set the level to high.</p>");
    old.Add("b.htm", "<p>Nothing here.</p>");
    usgPublicationPages oldPages = old.Pages();
    usgRecords records;
    usgHighlight* h = HighlightOn(records, oldPages, "a.htm", "high");
    Edition next;
    next.Add("a.htm", "<p>Removed.</p>", "", "", kNew);
    next.Add("b.htm", "<p>The tower is high.</p>", "", "", kNew);
    usgPublicationPages newPages = next.Pages();
    EXPECT_EQ(ReanchorAll(records, newPages)[0].outcome, usgAnchorOutcome::Orphaned);
    EXPECT_EQ(h->PageRef, "a.htm");
}

TEST(UsgReanchor, AnUnreadablePageIsReportedAndItsRecordsOrphaned) {
    Edition old;
    old.Add("a.htm", kBody);
    usgPublicationPages oldPages = old.Pages();
    usgRecords records;
    HighlightOn(records, oldPages, "a.htm", "inlet valve");
    Edition next;
    next.Add("a.htm", kBody, "", "", kNew);
    next.html.clear();
    usgPublicationPages newPages = next.Pages();
    EXPECT_EQ(ReanchorAll(records, newPages)[0].outcome, usgAnchorOutcome::Orphaned);
    ASSERT_EQ(newPages.Problems().size(), 1u);
    EXPECT_EQ(newPages.Problems()[0], "no page a.htm");
}

}  // namespace
}  // namespace folia
