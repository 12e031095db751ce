// A learner's record carried between two machines and handed in: what each side added, changed
// and removed since the last exchange, answers changed on both sides, records of another
// publication or from a hostile file, and the teacher's report of a class.
#include <gtest/gtest.h>

#include <memory>

#include "annotations/usg_usr_sig.h"
#include "common/test_support.h"
#include "runtime/dmr_class_report.h"
#include "runtime/dmr_course_pages.h"
#include "runtime/dmr_learner_record.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// Two rows of three answer columns each, placed in the shared publication's dmrroot; the row ids
// and column names are the ones Answer and AnswerOf address.
constexpr const char* kProgress =
    "<?xml version='1.0'?><rows><row id='1'><col4ans/><col6ans/><col7ans/></row>"
    "<row id='2'><col4ans/><col6ans/><col7ans/></row></rows>";

// One reader's machine: its own annotations file, progress file, positions and exchange memory.
struct Machine {
    // Each Machine keeps its answers, positions and exchange memory in its own temporary folder
    // but shares the publication root, so two machines differ only in what they stored.
    Machine(const std::string& publication, const std::string& project) : project_(project) {
        stores.dmrRoot = publication + "/dmrroot";
        stores.answersFile = dir.path() + "/answers/progress.xml";
        stores.positionsFile = dir.path() + "/positions.txt";
        stores.exchangeFile = dir.path() + "/exchange.json";
        Reload();
    }
    // Rereads annotations from disk into a fresh usgUsrSig, so tests see what was saved rather
    // than what is in memory.
    void Reload() {
        sig = usgUsrSig::FromFile(dir.path() + "/UsrSig.ezh");
        sig->SetProjectFile(project_);
        sig->Load(&ui, false);
    }
    // A throwaway dmrCoursePages on this machine's stores is given a lookup that returns the value
    // only for the one input id, for example "col4_1", and nullopt for every other input.
    void Answer(const std::string& id, const std::string& value) {
        dmrCoursePages({stores.dmrRoot, {}, stores.answersFile}, dmrLanguage{}, &ui)
            .StoreAnswers([&](const std::string& input) -> std::optional<std::string> {
                if (input == id) return value;
                return std::nullopt;
            });
    }
    // Finds the row whose id attribute equals row and reads its child element named column plus
    // "ans"; returns "?" when no row matches.
    std::string AnswerOf(const std::string& row, const std::string& column) {
        XmlDocument doc =
            dmrCoursePages({stores.dmrRoot, {}, stores.answersFile}, dmrLanguage{}, &ui)
                .LoadProgress();
        for (xmlNodePtr r : ChildElements(doc.Root())) {
            // xmlGetProp returns an owned copy or null, so the match is decided before the copy is
            // freed.
            xmlChar* id = xmlGetProp(r, BAD_CAST "id");
            const bool match = id && row == reinterpret_cast<const char*>(id);
            xmlFree(id);
            if (match) return xGetNodeText(r, column + "ans");
        }
        return "?";
    }
    // Adds a note quoting the page's words, with one entry of the given text.
    usgNote* Note(const std::string& page, const std::string& text) {
        usgNote* n = sig->Notes().Add(page, "", usgDateTime(), 2, true, "all");
        n->Quote.Exact = "words of " + page;
        n->NoteEntries().Add("all", usgDateTime::Now(), text);
        return n;
    }

    test::TempDir dir;
    test::RecordingUserInterface ui;
    dmrLearnerStores stores;
    std::unique_ptr<usgUsrSig> sig;
    std::string project_;
};

class LearnerRecordTest : public ::testing::Test {
  protected:
    // The project file is an empty file in the publication; only its path and name matter to these
    // tests.
    LearnerRecordTest() {
        publication_.Write("dmrroot/progress.xml", kProgress);
        project_.ProjectFile = publication_.Write("course.ezp", "");
        project_.Name = "Marsh Course";
    }
    // Exports on one machine and takes the file in on the other.
    dmrImportOutcome Carry(Machine& from, Machine& to) {
        const std::string text = WriteLearnerRecord(
            CollectLearnerRecord(project_, *from.sig, from.stores, "Ann", &from.ui));
        const dmrImportOutcome outcome = ApplyLearnerRecord(ReadLearnerRecord(text, "ann.json"),
                                                            project_, *to.sig, to.stores, &to.ui);
        to.sig->Save(&to.ui);
        return outcome;
    }
    test::TempDir publication_;
    ProjectSettings project_;
};

TEST_F(LearnerRecordTest, CarriedBothWaysKeepsAdditionsChangesAndRemovals) {
    Machine school(publication_.path(), project_.ProjectFile);
    Machine home(publication_.path(), project_.ProjectFile);
    school.Note("tides.htm", "mud at low water");
    school.Note("birds.htm", "herons");
    school.sig->Save(&school.ui);
    school.Answer("col4_1", "at low water");
    school.Answer("col6_2", "the tide");
    ReadingPositions positions;
    positions.Load(school.stores.positionsFile);
    positions.Put(project_.ProjectFile, ReadingPosition{"course.ezs", 7, "", "", 1.25});
    positions.Save();

    // The first exchange carries two notes, the two answers and the reading position at leaf 7.
    dmrImportOutcome first = Carry(school, home);
    EXPECT_TRUE(first.annotationsChanged);
    EXPECT_EQ(first.answersTaken, 2);
    EXPECT_TRUE(first.positionTaken);
    home.Reload();
    ASSERT_EQ(home.sig->Notes().Count(), 2);
    // Both machines' annotations compare equal as snapshots after the first exchange.
    EXPECT_EQ(TakeSnapshot(*home.sig), TakeSnapshot(*school.sig));
    EXPECT_EQ(home.AnswerOf("1", "col4"), "at low water");
    positions.Load(home.stores.positionsFile);
    ASSERT_TRUE(positions.Find(project_.ProjectFile));
    EXPECT_EQ(positions.Find(project_.ProjectFile)->leafID, 7);

    // At home: one note removed, a bookmark added, two answers changed. At school meanwhile:
    // the same answer changed differently, and the other note's text changed.
    const int32_t removed = home.sig->Notes().begin()->ID;
    // The home side removes a note and adds a bookmark; the school side keeps both notes and then
    // edits one, so both sides diverge.
    home.sig->Notes().Remove(removed);
    home.sig->Bookmarks().Add("marsh.htm", "", usgDateTime(), 0, true, "all", 0, "Marsh", 0,
                              usgDateTime::Now(), 1);
    home.sig->Save(&home.ui);
    home.Answer("col4_1", "twice a day");
    home.Answer("col7_2", "mud");
    // col4_1 now differs on both sides since the first exchange, which sets up the conflict
    // checked below.
    school.Answer("col4_1", "at low tide");
    for (auto& n : school.sig->Notes())
        if (n.ID != removed) n.NoteEntries().begin()->Text = "grey herons";
    school.sig->Save(&school.ui);

    dmrImportOutcome back = Carry(home, school);
    school.Reload();
    EXPECT_EQ(school.sig->Notes().item(removed), nullptr) << "a removal at home is kept";
    ASSERT_EQ(school.sig->Notes().Count(), 1);
    EXPECT_EQ(school.sig->Notes().begin()->NoteEntries().begin()->Text, "grey herons");
    EXPECT_EQ(school.sig->Bookmarks().Count(), 1);
    EXPECT_EQ(school.AnswerOf("1", "col4"), "at low tide") << "changed on both sides: ours stay";
    // col7_2 changed only at home, so it is taken.
    EXPECT_EQ(school.AnswerOf("2", "col7"), "mud");
    // Only col4_1 was changed on both sides, so exactly one answer is kept.
    EXPECT_EQ(back.answersKept, 1);

    // Taking the same record in again changes nothing.
    dmrImportOutcome again = Carry(home, school);
    // Nothing changed on either side since the last exchange, so no answer is taken.
    EXPECT_EQ(again.answersTaken, 0);
    school.Reload();
    EXPECT_EQ(school.sig->Notes().Count(), 1);
    EXPECT_EQ(school.sig->Bookmarks().Count(), 1);
}

TEST_F(LearnerRecordTest, RecordsThatMustNotBeTakenIn) {
    Machine reader(publication_.path(), project_.ProjectFile);
    dmrLearnerRecord other;
    // A record naming another project file reads without error but is refused when applied.
    other.projectFileName = "other.ezp";
    EXPECT_THROW(ApplyLearnerRecord(ReadLearnerRecord(WriteLearnerRecord(other), "o.json"),
                                    project_, *reader.sig, reader.stores, &reader.ui),
                 Error);
    struct Case {
        const char* text;
        const char* message;  // what the error names
    } cases[] = {
        {"not json", "x.json is not JSON"},
        {R"({"type":"something-else"})", "x.json is not a learner's record"},
        {R"({"type":"folia-learner-record","version":99,"publication":{"projectFile":"c.ezp"}})",
         "newer version"},
        {R"({"type":"folia-learner-record","version":1})", "names no publication"},
    };
    // Each text must throw from ReadLearnerRecord with a message holding the expected words;
    // ADD_FAILURE flags one that reads cleanly.
    for (const auto& c : cases) {
        try {
            ReadLearnerRecord(c.text, "x.json");
            ADD_FAILURE() << c.text;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A position outside the publication is not taken.
    for (const char* page : {"../../etc/passwd", "/etc/passwd", "a/../../b"}) {
        const std::string text =
            std::string(R"({"type":"folia-learner-record","version":1,)") +
            R"("publication":{"projectFile":"course.ezp"},"position":{"libraryPage":")" + page +
            R"(","leaf":0}})";
        EXPECT_FALSE(ReadLearnerRecord(text, "x.json").position) << page;
    }
}

TEST(ClassReport, OneTablePerQuestionOneRowPerLearner) {
    auto record = [](const std::string& learner, const std::string& written,
                     std::vector<dmrAnswerRow> answers) {
        dmrLearnerRecord r;
        r.learner = learner;
        r.written = written;
        r.projectFileName = "course.ezp";
        r.title = "Marsh Course";
        r.answers = std::move(answers);
        return r;
    };
    // Bob answers questions 10 and 2; Ann answers question 2 in two records.
    std::vector<std::pair<std::string, dmrLearnerRecord>> records = {
        {"b.json", record("Bob", "2026-01-02T00:00:00Z",
                          {{"10", {{"col4", "=HYPERLINK(\"x\")"}}}, {"2", {{"col4", "a, b"}}}})},
        {"a1.json", record("Ann", "2026-01-01T00:00:00Z", {{"2", {{"col4", "old"}}}})},
        {"a2.json", record("Ann", "2026-01-03T00:00:00Z", {{"2", {{"col4", "new"}}}})},
    };
    // Questions come in numeric order, 2 before 10, and learners by name. Ann shows only "new",
    // from her later record. A comma forces quotes, and a value starting with "=" gets a leading
    // apostrophe and doubled quotes. Rows end in CRLF, and a blank line separates tables.
    EXPECT_EQ(ClassReport(records, dmrReportFormat::Csv),
              "Question,Learner,4\r\n2,Ann,new\r\n2,Bob,\"a, b\"\r\n\r\n"
              "Question,Learner,4\r\n10,Bob,\"'=HYPERLINK(\"\"x\"\")\"\r\n");
    const std::string html = ClassReport(records, dmrReportFormat::Html);
    EXPECT_NE(html.find("<caption>Question 2</caption>"), std::string::npos);
    EXPECT_LT(html.find("Question 2<"), html.find("Question 10<"));
    // HTML escapes the quotes but adds no apostrophe.
    EXPECT_NE(html.find("=HYPERLINK(&quot;x&quot;)"), std::string::npos) << html;
    EXPECT_EQ(html.find("old"), std::string::npos);
}

}  // namespace
}  // namespace folia
