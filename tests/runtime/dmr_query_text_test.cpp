// The runtime's query table, chapter bounds, language choice and text helpers.
#include <gtest/gtest.h>

#include "runtime/dmr_language.h"
#include "runtime/dmr_query.h"
#include "runtime/dmr_text.h"
#include "support/files.h"
#include "support/reader_settings.h"

namespace folia {
namespace {

TEST(DmrQueryTable, ParsesBothSeparatorsAndIgnoresCaseOfNames) {
    struct Case {
        const char* url;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"dmrnav.htm?action=showchapter&mode=answers&chapter=3&anchor=q2", "chapter", "3"},
        {"dmrnav.htm?action=showchapter&amp;mode=answers&amp;chapter=3&amp;anchor=q2", "chapter",
         "3"},
        {"dmrnav.htm?action=showchapter&amp;mode=answers", "ACTION", "showchapter"},
        {"dmrnav.htm?Action=lrnhelp", "action", "lrnhelp"},
        // The first "=" ends the name; later ones belong to the value.
        {"dmrnav.htm?action=exlink&url=https://x.org/a?b=c", "url", "https://x.org/a?b=c"},
        // With "&amp;" present, a bare "&" is part of a value.
        {"dmrnav.htm?criteria=a&b&amp;action=search", "criteria", "a&b"},
        {"dmrnav.htm?action=nextchapter", "chapter", ""},
        {"dmrnav.htm", "action", ""},
        {"dmrnav.htm?novalue&action=x", "novalue", ""},
        {"dmrnav.htm?a=1&a=2", "A", "1"},
    };
    for (const Case& c : cases) {
        dmrQueryTable table;
        // Each URL is parsed into a fresh table. A missing name gives "", and for a repeated name
        // the first value wins.
        table.Parse(c.url);
        EXPECT_EQ(table.DMRgetParam(c.name), c.value) << c.url << " " << c.name;
    }
}

TEST(DmrQueryTable, EncodedValuesComeBackWhole) {
    EXPECT_EQ(EncodeQueryValue("mud"), "mud");
    EXPECT_EQ(EncodeQueryValue("a b"), "a%20b");
    for (std::string value : {"tide & creeks", "100% + 5",
                              "mar\xC3\xA9"
                              "e",
                              "a=b#c?d"}) {
        // The encoded value sits between other parameters; decoding must give it back whole, and x
        // must still read 1, so "&", "=", "#" and "?" were escaped.
        std::string url = "dmrnav.htm?action=search&criteria=" + EncodeQueryValue(value) + "&x=1";
        dmrQueryTable table;
        table.Parse(url);
        EXPECT_EQ(UrlDecode(table.DMRgetParam("criteria")), value);
        EXPECT_EQ(table.DMRgetParam("x"), "1");
    }
}

TEST(DmrChapters, BoundsDependOnHowTheChapterWasReached) {
    EXPECT_EQ(PreviousChapter(1), "");
    EXPECT_EQ(PreviousChapter(0), "");
    EXPECT_EQ(PreviousChapter(2), "1");
    // The two limits end the chapter range at different places: 16 is the last NextChapter reaches
    // with kLastChapterShown, 15 with kLastChapterStepped.
    EXPECT_EQ(NextChapter(15, kLastChapterShown), "16");
    EXPECT_EQ(NextChapter(16, kLastChapterShown), "");
    EXPECT_EQ(NextChapter(14, kLastChapterStepped), "15");
    EXPECT_EQ(NextChapter(15, kLastChapterStepped), "");
    EXPECT_EQ(ChapterNumber("12"), 12);
    // Text that is not a number, and empty text, give chapter 0, for which PreviousChapter also
    // gives "".
    EXPECT_EQ(ChapterNumber("abc"), 0);
    EXPECT_EQ(ChapterNumber(""), 0);
}

TEST(DmrLanguage, FolderNameRule) {
    // lrn and frq map to English and French in any letter case; any other name, even empty, gives
    // Spanish.
    EXPECT_EQ(LanguageFromFolderName("lrn").language, "english");
    EXPECT_EQ(LanguageFromFolderName("LRN").folder, "ezEnglish");
    EXPECT_EQ(LanguageFromFolderName("frq").language, "french");
    EXPECT_EQ(LanguageFromFolderName("course").language, "spanish");
    EXPECT_EQ(LanguageFromFolderName("").folder, "ezSpanish");
    EXPECT_EQ(LanguageByName("FR").language, "french");
    // An unknown name gives an empty language.
    EXPECT_EQ(LanguageByName("klingon").language, "");
    // The option persists between calls; it and the reader setting are cleared below so later
    // calls see only the folder name.
    SetCourseLanguageOption("es");
    EXPECT_EQ(ChooseCourseLanguage("/media/cd/lrn").language, "spanish");
    // The command line goes before the reader's setting, which goes before the folder name.
    ReaderSettings::Instance().Set("Course", "Language", "French");
    EXPECT_EQ(ChooseCourseLanguage("/media/cd/lrn").language, "spanish");
    SetCourseLanguageOption("");
    EXPECT_EQ(ChooseCourseLanguage("/media/cd/lrn").language, "french");
    ReaderSettings::Instance().Set("Course", "Language", "");
    // A trailing slash still yields the folder name lrn.
    EXPECT_EQ(ChooseCourseLanguage("/media/cd/lrn/").language, "english");
    EXPECT_EQ(ChooseCourseLanguage("/media/cd/frq").language, "french");
}

TEST(DmrLanguage, CaptionsOnlyForFrenchAndSpanish) {
    EXPECT_TRUE(ToolbarCaptions("english").empty());
    EXPECT_EQ(WindowCaption("english"), "");
    auto french = ToolbarCaptions("french");
    // Seven pairs of toolbar id and caption text.
    ASSERT_EQ(french.size(), 7u);
    EXPECT_EQ(french[1],
              std::make_pair(std::string("t9m1"), std::string("Table des mati\xC3\xA8res")));
    auto spanish = ToolbarCaptions("spanish");
    EXPECT_EQ(spanish[4].second, "    Atr\xC3\xA1s    ");
    EXPECT_EQ(WindowCaption("french"), "FRQBilan");
    EXPECT_EQ(WindowCaption("spanish"), "SPQBalance");
    EXPECT_EQ(LoadingText("spanish"), "cargando en memoria...");
    EXPECT_EQ(WaitWord("french"), "attendre");
}

TEST(DmrText, ReplaceNonSearchCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"tide", "tide"},
        {"salt-marsh", "salt marsh"},
        {"&quot;tide&quot;", " tide "},
        // Entities go before their characters: "&amp;" is one space, not three.
        {"a&amp;b", "a b"},
        {"a&b", "a b"},
        {"\xC2\xA3"
         "5",
         " 5"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    // Separators become spaces, while a non-ASCII letter stays as it is.
    for (const Case& c : cases) EXPECT_EQ(ReplaceNonSearchCharacters(c.in), c.out) << c.in;
    const std::string replaced = "!\"$%*()-_^=+{}[];:@'#,./~?\\|";
    // Each replaced character becomes exactly one space, so the length is preserved.
    EXPECT_EQ(ReplaceNonSearchCharacters("x" + replaced + "y"),
              "x" + std::string(replaced.size(), ' ') + "y");
}

TEST(DmrText, WordSeparators) {
    for (const char* s : {" ", "!", "\"", "\xC2\xA3", "$", "-", "_", "\\", "|", "'", "?", "."}) {
        EXPECT_TRUE(IsWordSeparator(s)) << s;
    }
    // Letters, digits, a multibyte letter, tab, empty text, angle brackets and backquote are not
    // separators.
    for (const char* s : {"a", "Z", "0", "\xC3\xA9", "\t", "", "<", ">", "`"}) {
        EXPECT_FALSE(IsWordSeparator(s)) << s;
    }
}

TEST(DmrText, HighlightTermsKeepTheirPositionNumbers) {
    auto terms = HighlightTermList("  tide, marsh  ");
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].term, "tide");
    EXPECT_EQ(terms[0].number, 1);
    // "," became a space: the empty part between counts as term 2.
    EXPECT_EQ(terms[1].term, "marsh");
    EXPECT_EQ(terms[1].number, 3);
    // Text made only of separators yields no terms.
    EXPECT_TRUE(HighlightTermList("  !!  ").empty());
    EXPECT_TRUE(HighlightTermList("").empty());
}

}  // namespace
}  // namespace folia
