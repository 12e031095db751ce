// The W3C Web Annotation form: an export read back gives the same records, taking it in twice
// adds nothing, and annotations of other tools become records found by their words.

#include <gtest/gtest.h>

#include "annotations/usg_export.h"
#include "annotations/usg_merge.h"
#include "annotations/usg_usr_sig.h"
#include "annotations/usg_web_annotation.h"
#include "support/error.h"

namespace folia {
namespace {

// A fixed timestamp shared by every dated record, so an export and its read-back carry the same
// values and their snapshots can compare equal.
const usgDateTime kWhen{2026, 3, 4, 5, 6, 7};

// Puts one of each record kind into `r`, with text that must survive escaping. A note entry holds
// a CR LF break, an ampersand, double quotes and multi-byte UTF-8. A place title has quotes in it,
// and a bookmark's page name is non-ASCII. There is also an orphaned highlight and a highlight
// with an empty date.
void Fill(usgRecords& r) {
    usgNote* note = r.Notes().Add("chap1.htm", "\\lib", kWhen, 12, true, "all", 4);
    note->NoteEntries().Add("all", kWhen, "first line\r\nTom & \"Jerry\" \xE2\x9C\x93", 1);
    note->NoteEntries().Add("ann", kWhen, "second", 3);
    note->Quote = {"the words", "before ", " after", 40};
    note->Place = {"Chapter \"One\"", "CH1", {"Part", "Section"}};
    r.ColorSets().Add("#000000", "#FFFF00", 2, true, false, true);
    usgHighlight* h = r.Highlights().Add("chap2.htm", "", kWhen, 7, false, "all", 0, 7, 4, 5, 2);
    h->Quote = {"words", "", "", 11};
    h->Orphaned = true;
    r.Highlights().Add("chap3.htm", "", {}, 8, true, "all", 0, 8, 0, 2, 1);  // an old record
    r.BookmarkGroups().Add("Work", true, "all", 3, kWhen, 1);
    usgBookmark* b =
        r.Bookmarks().Add("p\xC3\xA9.htm", "", kWhen, 1, true, "all", 0, "Salt", 3, kWhen, 2);
    b->Place.Title = "Marsh";
}

// The export must carry the JSON-LD context and both selector kinds. Read back, it must give
// snapshot-equal records with no problems. Merging it back adds nothing, while merging into
// records whose IDs are taken adds every item.
TEST(UsgWebAnnotation, ExportReadBackGivesTheSameRecordsAndNoDuplicates) {
    usgRecords mine;
    Fill(mine);
    const std::string text = ExportWebAnnotations(mine, "Annotations of demo.ezp");
    EXPECT_NE(text.find("\"@context\": [\n    \"http://www.w3.org/ns/anno.jsonld\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"type\": \"TextQuoteSelector\""), std::string::npos);
    EXPECT_NE(text.find("\"type\": \"TextPositionSelector\""), std::string::npos);
    // The highlight's quote starts at 11, so its end is 11 + 5 = 16.
    EXPECT_NE(text.find("\"end\": 16"), std::string::npos);  // the highlight's 5 characters
    // The embedded double quotes of the place title must come out backslash-escaped inside the
    // JSON string.
    EXPECT_NE(text.find("\"title\": \"Chapter \\\"One\\\"\""), std::string::npos);
    EXPECT_NE(text.find("\"motivation\": \"bookmarking\""), std::string::npos);

    std::vector<std::string> problems;
    usgRecords back = ReadWebAnnotations(text, "mine.jsonld", problems);
    // gtest evaluates a streamed message only when the expectation fails, so `problems[0]` is read
    // only when the list is not empty.
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_EQ(TakeSnapshot(back), TakeSnapshot(mine));

    // Taken into the signature it came from: nothing new.
    EXPECT_EQ(AddAllRecords(mine, back), 0);
    // Into one whose IDs hold other records: all come in under new IDs.
    usgRecords other;
    other.Notes().Add("x.htm", "", kWhen, 1, true, "all", 4);
    // `other` already holds one note. The read-back gives 4 records, 1 bookmark group and 1 colour
    // set, which makes 6 additions.
    EXPECT_EQ(AddAllRecords(other, back), 6);  // 4 records, a group and a colour set
    EXPECT_EQ(other.Notes().Count(), 2);
    // The imported note is found under a new ID, 5, because its own is already taken in `other`.
    EXPECT_EQ(other.Notes().item(5)->Quote.Exact, "the words");
}

// Foreign annotations vary in shape: the source is a string or an object, and the selector is one
// object or an array. Each item that cannot become a record adds one problem naming the file and
// the item's 1-based position, and is skipped rather than failing the whole read.
TEST(UsgWebAnnotation, AnnotationsOfOtherToolsBecomeRecordsFoundByTheirWords) {
    const std::string text = R"({
      "@context": "http://www.w3.org/ns/anno.jsonld",
      "type": "AnnotationPage",
      "items": [
        {"type": "Annotation", "body": {"type": "TextualBody", "value": "look\nhere"},
         "target": {"source": "https://example.org/avocet.htm",
                    "selector": {"type": "TextQuoteSelector", "exact": "upturned bill",
                                 "prefix": "the fine, ", "suffix": " is swept"}}},
        {"type": "Annotation", "motivation": "highlighting",
         "target": {"source": {"id": "owl.htm"},
                    "selector": [{"type": "TextPositionSelector", "start": 3, "end": 9},
                                 {"type": "TextQuoteSelector", "exact": "barn o"}]}},
        {"type": "Annotation", "motivation": "highlighting", "target": "owl.htm"},
        {"type": "Annotation", "target": {"selector": {"type": "TextQuoteSelector", "exact": "x"}}},
        "not an annotation"
      ]})";
    std::vector<std::string> problems;
    usgRecords r = ReadWebAnnotations(text, "in.jsonld", problems);
    ASSERT_EQ(r.Notes().Count(), 1);
    const usgNote* note = r.Notes().item(1);
    EXPECT_EQ(note->PageRef, "https://example.org/avocet.htm");
    EXPECT_EQ(note->Quote.Suffix, " is swept");
    // A bare LF in a foreign body becomes CR LF in the entry text.
    EXPECT_EQ(note->NoteEntries().item(1)->Text, "look\r\nhere");
    EXPECT_TRUE(note->PageVersion.IsNull());  // found again by its words, not its place
    ASSERT_EQ(r.Highlights().Count(), 1);
    EXPECT_EQ(r.Highlights().item(1)->Quote.Start, 3);
    // The position selector gives end 9 − start 3 = 6 characters.
    EXPECT_EQ(r.Highlights().item(1)->CharLength, 6);
    // Item 3 has a bare string as its target with no quote selector, item 4 has no source, and
    // item 5 is a string.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(
        problems[0],
        "in.jsonld: annotation 3 has no quoted words (TextQuoteSelector) to find it by; it is "
        "left out");
    EXPECT_EQ(problems[1], "in.jsonld: annotation 4 names no page (target source); it is left out");
    EXPECT_EQ(problems[2], "in.jsonld: annotation 5 is not an object; it is left out");
}

// Each text fails as a whole: a truncated JSON, an object of another type, and a bare number.
// `rfind(..., 0) == 0` is a prefix test, so the message must begin with the file name followed by
// a space.
TEST(UsgWebAnnotation, TextThatIsNotAnnotationsIsRefusedNamingTheFile) {
    std::vector<std::string> problems;
    for (const char* text : {"{\"items\": [", "{\"type\": \"Person\"}", "42"}) {
        try {
            ReadWebAnnotations(text, "bad.jsonld", problems);
            ADD_FAILURE() << text;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("bad.jsonld ", 0), 0u) << e.what();
        }
    }
}

TEST(UsgExport, EveryFormGivesThePageTitleAndTheQuotedWords) {
    // `Fill` accepts the signature, so it is filled as a record set. It is built on a path that
    // does not exist.
    usgUsrSig sig("/nonexistent");
    Fill(sig);
    for (auto format : {UsgExportFormat::Html, UsgExportFormat::Markdown, UsgExportFormat::Json,
                        UsgExportFormat::WebAnnotation}) {
        const std::string text = ExportAnnotations(sig, format);
        EXPECT_NE(text.find("Marsh"), std::string::npos) << text;
        EXPECT_NE(text.find("the words"), std::string::npos) << text;
    }
    // Both names select the same format.
    EXPECT_EQ(ParseExportFormat("w3c"), UsgExportFormat::WebAnnotation);
    EXPECT_EQ(ParseExportFormat("jsonld"), UsgExportFormat::WebAnnotation);
}

}  // namespace
}  // namespace folia
