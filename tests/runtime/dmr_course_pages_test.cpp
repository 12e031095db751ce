// Course pages built with libxslt from small course files: the table-of-contents variant, a
// course that does not parse, and style sheets that try to write or reach the network.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/test_support.h"
#include "runtime/dmr_course_pages.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// Shared sheet: the root template would print "the document", so its absence shows the transform
// began below the root. The ezEnglish template joins mode, lang, the node's text, the parent
// chapter's id, the chapter count and chapter 1's text with "|", so one search checks them all. It
// also declares ISO-8859-1 output so the encoding override can be checked.
const char* kSheet = R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="ISO-8859-1"/>
  <xsl:param name="mode"/><xsl:param name="lang"/><xsl:param name="imgroot"/>
  <xsl:template match="/"><p>the document</p></xsl:template>
  <xsl:template match="ezEnglish"><p><xsl:value-of select="concat($mode,'|',$lang,'|',t,'|',
    ../@id,'|',count(/c/ezChapter),'|',/c/ezChapter[@id='1']/ezEnglish/t)"/></p></xsl:template>
</xsl:stylesheet>)X";

// Each test gets a fresh temporary folder holding a two-chapter course and both style sheets, with
// pages_ reporting to ui_.
class CoursePagesTest : public ::testing::Test {
  protected:
    // pages_ takes the course root, the output folder and own/p.xml, paired with the English
    // language name and its ezEnglish element.
    CoursePagesTest()
        : pages_({dir_.path() + "/dmrroot", dir_.path() + "/out", dir_.path() + "/own/p.xml"},
                 dmrLanguage{"english", "ezEnglish"}, &ui_) {
        // Chapter 3 puts a French block before the English one, so the page must pick the
        // language's own element, and its English text is multibyte UTF-8.
        dir_.Write("dmrroot/lrnbs.xml",
                   "<c><ezChapter id='1'><ezEnglish><t>one</t></ezEnglish></ezChapter>"
                   "<ezChapter id='3'><ezFrench><t>fr</t></ezFrench><ezEnglish><t>caf\xC3\xA9</t>"
                   "</ezEnglish></ezChapter></c>");
        // Both sheet names start with the same content; later tests overwrite showchapter.xsl or
        // delete chanswer.xsl on their own.
        dir_.Write("dmrroot/showchapter.xsl", kSheet);
        dir_.Write("dmrroot/chanswer.xsl", kSheet);
        // The expected page path in the first test lies in this folder.
        CreateFolder(dir_.path() + "/out");
    }
    // dir_ must stay declared before pages_, because members initialize in declaration order and
    // pages_'s initializer reads dir_.path().
    test::TempDir dir_;
    test::RecordingUserInterface ui_;
    dmrCoursePages pages_;
};

TEST_F(CoursePagesTest, TableOfContentsVariantAndUtf8Output) {
    ASSERT_TRUE(pages_.LoadCourse());
    // The mode holds both quote kinds, which would break an XPath string literal; the expected
    // text shows it arrives unchanged. The true flag gives the page name fr_toc.htm.
    std::string path = pages_.BuildChapterPage("x'y\"z", "3", true);
    EXPECT_EQ(path, dir_.path() + "/out/fr_toc.htm");
    std::string html = ffgetFileAsString(path);
    // Parameters are text, never expressions; the output is UTF-8 whatever the sheet asked.
    // The transform starts at the chapter's node, and the rest of the course stays in reach.
    EXPECT_NE(html.find("x'y\"z|english|caf\xC3\xA9|3|2|one"), std::string::npos) << html;
    EXPECT_EQ(html.find("the document"), std::string::npos) << html;
    EXPECT_EQ(html.find("ISO-8859-1"), std::string::npos);
    // Chapter 4 does not exist, and an id carrying quotes and "or" must not act as an expression;
    // both throw rather than yield a page.
    EXPECT_THROW(pages_.BuildChapterPage("questions", "4", false), Error);
    EXPECT_THROW(pages_.BuildChapterPage("questions", "3' or '1'='1", false), Error);
}

TEST_F(CoursePagesTest, CourseThatDoesNotParseIsReported) {
    // An unclosed element makes the course fail to parse, so LoadCourse returns false and reports
    // exactly one message.
    dir_.Write("dmrroot/lrnbs.xml", "<c><ezChapter>");
    EXPECT_FALSE(pages_.LoadCourse());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "LRN load error");
}

TEST_F(CoursePagesTest, StyleSheetsMayNotWriteFilesOrReadTheNetwork) {
    pages_.LoadCourse();
    // exsl:document would write a file beside the temporary folder; the build must throw and leave
    // nothing written.
    dir_.Write("dmrroot/showchapter.xsl", std::string(R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:template match="ezEnglish"><exsl:document href=")X") +
                                              dir_.path() +
                                              R"X(/written.txt">x</exsl:document></xsl:template>
</xsl:stylesheet>)X");
    EXPECT_THROW(pages_.BuildChapterPage("questions", "3", false), Error);
    EXPECT_FALSE(FileExists(dir_.path() + "/written.txt"));
    // document() over the network. The build may throw or produce a page, so Error is swallowed,
    // but the page must never hold the address's file name.
    dir_.Write("dmrroot/showchapter.xsl", R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="ezEnglish"><p><xsl:value-of select="document('http://127.0.0.1:9/x.xml')"/></p></xsl:template>
</xsl:stylesheet>)X");
    std::string html;
    try {
        html = ffgetFileAsString(pages_.BuildChapterPage("questions", "3", false));
    } catch (const Error&) {
    }
    EXPECT_EQ(html.find("x.xml"), std::string::npos);
}

// A course's style sheets read nothing outside the course folder: not by document(), not by
// xsl:include or xsl:import, not through a symbolic link inside the folder; what lies inside
// still reads.
TEST_F(CoursePagesTest, StyleSheetsReadOnlyInsideTheCourseFolder) {
    ASSERT_TRUE(pages_.LoadCourse());
    // secret.xml lies outside dmrroot; own.xml, written below, lies inside it.
    const std::string secret = dir_.Write("elsewhere/secret.xml", "<s>SECRET-TEXT</s>");
    dir_.Write("elsewhere/sheet.xsl", R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template name="leak">SECRET-SHEET</xsl:template>
</xsl:stylesheet>)X");
    dir_.Write("dmrroot/own.xml", "<s>OWN-TEXT</s>");
    // dmrroot/linked points at elsewhere, so a path that stays inside the folder by name leads
    // outside it.
    ASSERT_EQ(
        ::symlink((dir_.path() + "/elsewhere").c_str(), (dir_.path() + "/dmrroot/linked").c_str()),
        0);
    // Builds a sheet whose ezEnglish template prints document() of the given address.
    const auto reading = [](const std::string& address) {
        return std::string(R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="ezEnglish"><p><xsl:value-of select="document(')X") +
               address + R"X(')"/></p></xsl:template>
</xsl:stylesheet>)X";
    };
    // Cases, in order: absolute path, file URL, path through the link, climbing out past own.xml
    // with "..", own.xml itself, xsl:include by absolute path, and xsl:import through the link.
    const struct {
        std::string sheet;
        const char* shown;  // what the page must hold, or nothing
    } cases[] = {
        {reading(secret), nullptr},
        {reading("file://" + secret), nullptr},
        {reading("linked/secret.xml"), nullptr},
        {reading("own.xml/../../elsewhere/secret.xml"), nullptr},
        {reading("own.xml"), "OWN-TEXT"},
        {std::string(R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href=")X") +
             dir_.path() + R"X(/elsewhere/sheet.xsl"/>
  <xsl:template match="ezEnglish"><p><xsl:call-template name="leak"/></p></xsl:template>
</xsl:stylesheet>)X",
         nullptr},
        {R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="linked/sheet.xsl"/>
  <xsl:template match="ezEnglish"><p><xsl:call-template name="leak"/></p></xsl:template>
</xsl:stylesheet>)X",
         nullptr},
    };
    // A thrown Error leaves html empty, which passes the SECRET check; only the own.xml case must
    // also show text.
    for (const auto& c : cases) {
        dir_.Write("dmrroot/showchapter.xsl", c.sheet);
        std::string html;
        try {
            html = ffgetFileAsString(pages_.BuildChapterPage("questions", "3", false));
        } catch (const Error&) {
        }
        EXPECT_EQ(html.find("SECRET"), std::string::npos) << c.sheet;
        if (c.shown) {
            EXPECT_NE(html.find(c.shown), std::string::npos) << c.sheet;
        }
    }
}

// Course documents larger than the limit are refused with a message naming the file, before
// they are read.
TEST_F(CoursePagesTest, OversizedCourseDocumentIsRefused) {
    const std::string course = dir_ / "dmrroot/lrnbs.xml";
    // truncate extends the file with zero bytes to one byte over the limit. The message must name
    // the file and mention MB, which shows the size check fired.
    ASSERT_EQ(::truncate(course.c_str(), static_cast<off_t>(kCourseFileLimit + 1)), 0);
    EXPECT_FALSE(pages_.LoadCourse());
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_NE(ui_.messages.back().text.find(course), std::string::npos);
    EXPECT_NE(ui_.messages.back().text.find("MB"), std::string::npos);
}

TEST_F(CoursePagesTest, MissingStyleSheetIsNamed) {
    pages_.LoadCourse();
    // Mode "answers" reads chanswer.xsl; once it is deleted, the error must name it, and FAIL
    // catches a build that does not throw.
    DeleteFile(dir_.path() + "/dmrroot/chanswer.xsl", true);
    try {
        pages_.BuildChapterPage("answers", "3", false);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("chanswer.xsl"), std::string::npos);
    }
}

}  // namespace
}  // namespace folia
