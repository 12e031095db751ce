// Searching the sample course's own document: chapters in one language, whole words in any
// letter case, the operators and phrases of the reader's criteria.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "runtime/dmr_course_search.h"
#include "search/stop_list.h"
#include "support/xml_document.h"

namespace folia {
namespace {

const std::string kCourseDocument = std::string(FOLIA_SAMPLES) + "/lrn/library/dmrroot/lrnbs.xml";

class CourseSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadStopList(dir_.path() + "/config");  // no stop list
        course_ = xLoadXML(kCourseDocument, nullptr);
        ASSERT_FALSE(course_.Empty());
    }
    void TearDown() override { UnloadStopList(); }

    // "chapter:matches" of each hit.
    std::vector<std::string> Found(const std::string& language, const std::string& criteria) {
        std::vector<std::string> found;
        for (const dmrCourseHit& hit : SearchCourseChapters(course_, language, criteria)) {
            found.push_back(hit.chapter + ":" + std::to_string(hit.matches));
        }
        return found;
    }

    test::TempDir dir_;
    XmlDocument course_;
};

using Hits = std::vector<std::string>;

TEST_F(CourseSearchTest, ChaptersOfTheLanguageInDocumentOrder) {
    struct Case {
        const char* language;
        const char* criteria;
        Hits hits;
    };
    const Case cases[] = {
        // Whole words: "tides" in chapter 1 is another word.
        {"ezEnglish", "tide", {"2:2", "3:2"}},
        {"ezEnglish", "TIDE", {"2:2", "3:2"}},
        {"ezEnglish", "Tide,", {"2:2", "3:2"}},
        // Upper case beyond ASCII: "MARÉE" finds "marée".
        {"ezFrench",
         "MAR\xC3\x89"
         "E",
         {"2:4", "3:2"}},
        // Accents as typed or left out, in either letter case.
        {"ezFrench", "maree", {"2:4", "3:2"}},
        {"ezFrench", "MAREE", {"2:4", "3:2"}},
        {"ezFrench", "\"a maree basse\"", {"2:2"}},
        {"ezFrench", "tide", {}},
        {"ezEnglish", "volcano", {}},
        {"ezEnglish", "", {}},
        {"ezEnglish", "!! --", {}},
        // Operators and phrases.
        {"ezEnglish", "tide NOT creeks", {"3:2"}},
        {"ezEnglish", "volcano OR avocet", {"4:2"}},
        // The answers are part of a chapter's text.
        {"ezEnglish", "tide water", {"2:4"}},
        {"ezEnglish", "\"low water\"", {"2:2"}},
        {"ezEnglish", "\"water low\"", {}},
        {"ezEnglish", "avocet NEAR water", {"4:4"}},
        // Fourteen words apart.
        {"ezEnglish", "redshank NEAR water", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Found(c.language, c.criteria), c.hits) << c.language << " " << c.criteria;
    }
}

TEST_F(CourseSearchTest, HitsCarryTitleAndContext) {
    auto hits = SearchCourseChapters(course_, "ezFrench", "oiseaux");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].title, "Bienvenue");
    EXPECT_NE(hits[0].context.find("ses oiseaux"), std::string::npos);
    EXPECT_EQ(hits[1].title, "Les oiseaux");
    // The title is not repeated in the context.
    EXPECT_EQ(hits[1].context.rfind("Le chevalier gambette", 0), 0u);
    // A long text is cut at words around the match, with an ellipsis where it is cut.
    hits = SearchCourseChapters(course_, "ezEnglish", "shallow");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].title, "Birds");
    EXPECT_EQ(hits[0].context.rfind("\xE2\x80\xA6", 0), 0u);
    EXPECT_NE(hits[0].context.find("shallow water"), std::string::npos);
    EXPECT_LT(hits[0].context.size(), 140u);
}

TEST_F(CourseSearchTest, MarkTermsLeaveOutWhatTheSearchLeftOut) {
    EXPECT_EQ(CourseMarkTerms("tide NOT creeks"), "tide");
    EXPECT_EQ(CourseMarkTerms("\"low water\" OR mud"), "low water mud");
}

}  // namespace
}  // namespace folia
