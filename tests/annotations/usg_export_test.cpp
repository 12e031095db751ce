// Writing a publication's annotations out as HTML, Markdown and JSON, and folia-tool usersig
// export.

#include <gtest/gtest.h>

#include <cstdlib>

#include "annotations/usg_export.h"
#include "annotations/usg_usr_sig.h"
#include "common/test_support.h"
#include "startup/project_settings.h"

namespace folia {
namespace {

// Every record shares this stamp, so each format shows it as 2026-03-04T05:06:07.
const usgDateTime kWhen{2026, 3, 4, 5, 6, 7};

// One record of each kind, with text that needs escaping: markup, quotes, an ampersand, CRLF, a
// 0x01 control byte, a backslash root, Markdown emphasis and brackets, and a Latin-1 byte in a
// page name.
void Fill(usgUsrSig& sig) {
    sig.ProjectFileName = "demo.ezp";
    // Add returns the new note, and its entry is added through that pointer.
    usgNote* note = sig.Notes().Add("chap<1>.htm", "\\lib", kWhen, 12, true, "all", 0);
    note->NoteEntries().Add(
        "all", kWhen, "Tom & \"Jerry\"\r\n<script>alert('x')</script>\r\n# not a heading\x01");
    // Only colour set 1 is defined; the highlight that names set 9 is shown as "colour set 9"
    // instead of by colours.
    sig.ColorSets().Add("#000000", "#FFFF00", 1, false, false, false);
    // The last four numbers are element 7, offset 4, length 5 and colour set 1, written in HTML as
    // "5 characters from character 4 of element 7".
    sig.Highlights().Add("chap2.htm", "", kWhen, 7, true, "all", 0, 7, 4, 5, 1);
    sig.Highlights().Add("chap3.htm", "", kWhen, 8, true, "all", 0, 8, 0, 2, 9);
    sig.BookmarkGroups().Add("Work *items*", true, "all", 3, kWhen, 1);
    sig.Bookmarks().Add("p\xE9.htm", "", kWhen, 1, true, "all", 0, "Salt [marsh]", 3, kWhen, 1);
}

TEST(UsgExport, HtmlEscapesEveryText) {
    // The signature is never saved or loaded here; only its in-memory records feed the export.
    usgUsrSig sig("/nonexistent");
    Fill(sig);
    const std::string html = ExportAnnotations(sig, UsgExportFormat::Html);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<h3>Page chap&lt;1&gt;.htm (in \\lib), element 12</h3>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<time>2026-03-04T05:06:07</time>"), std::string::npos);
    // CRLF becomes <br> plus a newline, the single quote becomes &#39;, and the 0x01 byte comes
    // out as a space before </p>.
    EXPECT_NE(html.find("Tom &amp; &quot;Jerry&quot;<br>\n&lt;script&gt;alert(&#39;x&#39;)"
                        "&lt;/script&gt;<br>\n# not a heading </p>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("<td>5 characters from character 4 of element 7</td>"
                        "<td>#000000 on #FFFF00</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td>colour set 9</td>"), std::string::npos);
    // Latin-1 bytes of a page reference come out as UTF-8.
    EXPECT_NE(html.find("<td>Salt [marsh]</td><td>p\xC3\xA9.htm</td><td>Work *items*</td>"),
              std::string::npos);
}

TEST(UsgExport, MarkdownEscapesOnlyMarkupAndQuotesNoteLines) {
    usgUsrSig sig("/nonexistent");
    Fill(sig);
    const std::string md = ExportAnnotations(sig, UsgExportFormat::Markdown);
    // rfind from position 0 checks that the output starts with the heading that names the project
    // file.
    EXPECT_EQ(md.rfind("# Annotations of demo.ezp\n", 0), 0u) << md;
    // Each note line gets "> " so the note reads as a block quote; quotes and apostrophes stay as
    // they are.
    EXPECT_NE(md.find("> Tom \\& \"Jerry\"\n> \\<script\\>alert('x')\\</script\\>\n"
                      "> \\# not a heading \n"),
              std::string::npos)
        << md;
    // A bookmark line reads "- title: page ref, group title", with the title and group title
    // escaped.
    EXPECT_NE(md.find("- Salt \\[marsh\\]: page p\xC3\xA9.htm, group Work \\*items\\*\n"),
              std::string::npos)
        << md;
}

// What each kind of text becomes: markup escaped, ordinary punctuation kept.
TEST(UsgExport, MarkdownEscapesWhatMarkdownReads) {
    const struct {
        const char* text;
        const char* markdown;
    } cases[] = {
        {"2024-05-01 10:30, p. 3: see_also", "2024-05-01 10:30, p. 3: see_also"},
        {"_init_ and *bold* `code` [x](y) <b> a&b a|b ~~s~~",
         "\\_init\\_ and \\*bold\\* \\`code\\` "
         "\\[x\\](y) \\<b\\> a\\&b a\\|b \\~\\~s\\~\\~"},
        {"# not a heading", "\\# not a heading"},
        {"- not a list", "\\- not a list"},
        {"> not a quote", "\\> not a quote"},
        {"12. not a list", "12\\. not a list"},
        {"3) not a list", "3\\) not a list"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto& c : cases) {
        usgUsrSig sig("/nonexistent");
        // Each case text becomes the title of a single bookmark, so its escaped form sits between
        // "- " and ":".
        sig.Bookmarks().Add("page.htm", "", kWhen, 1, true, "all", 0, c.text, 0, kWhen, 1);
        const std::string md = ExportAnnotations(sig, UsgExportFormat::Markdown);
        // Hyphens, colons and periods inside ordinary text stay as they are; a period or
        // parenthesis after a leading number is escaped.
        EXPECT_NE(md.find("- " + std::string(c.markdown) + ":"), std::string::npos)
            << c.text << "\n"
            << md;
    }
}

TEST(UsgExport, JsonEscapesAndKeepsEveryField) {
    usgUsrSig sig("/nonexistent");
    Fill(sig);
    const std::string json = ExportAnnotations(sig, UsgExportFormat::Json);
    // JSON keeps < and & raw, turns CRLF into a single \n escape and the 0x01 byte into a space.
    EXPECT_NE(json.find("\"text\": \"Tom & \\\"Jerry\\\"\\n<script>alert('x')</script>\\n"
                        "# not a heading \""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"relativeRoot\": \"\\\\lib\""), std::string::npos);
    // Besides offset, length and set number, each highlight carries the foreground and background
    // colours of its set.
    EXPECT_NE(json.find("\"offset\": 4, \"length\": 5, \"colorSet\": 1, \"foreground\": "
                        "\"#000000\", \"background\": \"#FFFF00\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"title\": \"Salt [marsh]\", \"group\": 3, \"groupTitle\": "
                        "\"Work *items*\""),
              std::string::npos);
    EXPECT_NE(json.find("\"page\": \"p\xC3\xA9.htm\""), std::string::npos);
    // Every control character is escaped.
    for (char c : json) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n');

    // An empty signature still writes every key, with empty strings and arrays, two-space
    // indentation and a final newline.
    usgUsrSig empty("/nonexistent");
    EXPECT_EQ(ExportAnnotations(empty, UsgExportFormat::Json),
              "{\n  \"project\": \"\",\n  \"projectVersion\": \"\",\n  \"notes\": [],\n"
              "  \"highlights\": [],\n  \"bookmarks\": [],\n  \"bookmarkGroups\": []\n}\n");
}

TEST(UsgExport, ToolExportsAndShowsThePublicationsStore) {
    test::TempDir home;
    const std::string project = std::string(FOLIA_SAMPLES) + "/demo/demo.ezp";
    const ProjectSettings settings = ReadProjectFile(project, "");
    // ForPublication gives the publication's own store inside the UsrBin folder of the temporary
    // home.
    auto sig = usgUsrSig::ForPublication(settings, home / "UsrBin");
    sig->Notes()
        .Add("intro.htm", "", kWhen, 3, true, "all", 0)
        ->NoteEntries()
        .Add("all", kWhen, "a <note>");
    sig->Save(nullptr);
    // The shared file of earlier versions, with a note on a page of the demo: shown too, the file
    // left as it is.
    usgUsrSig shared(home / "UsrBin");
    shared.SetProjectFile(project);
    shared.Notes()
        .Add("avocet.ezc", "", kWhen, 1, true, "all", 0)
        ->NoteEntries()
        .Add("all", kWhen, "an older note");
    shared.Save(nullptr);
    const std::string sharedText = test::ReadFile(home / "UsrBin/UsrSig.ezh");

    // Without --format the tool writes HTML, which is why the note is checked in escaped form.
    const std::string tool =
        std::string(FOLIA_TOOL) + " usersig export " + project + " --folder " + home / "UsrBin";
    auto html = test::RunCommand(tool);
    EXPECT_EQ(html.exitCode, 0) << html.output;
    EXPECT_NE(html.output.find("a &lt;note&gt;"), std::string::npos) << html.output;
    EXPECT_NE(html.output.find("an older note"), std::string::npos) << html.output;
    EXPECT_EQ(test::ReadFile(home / "UsrBin/UsrSig.ezh"), sharedText);
    // With --out the JSON goes to the file, where the note's markup stays unescaped.
    auto json = test::RunCommand(tool + " --format json --out " + home / "out.json");
    EXPECT_EQ(json.exitCode, 0) << json.output;
    EXPECT_NE(test::ReadFile(home / "out.json").find("\"text\": \"a <note>\""), std::string::npos);
    auto show = test::RunCommand(std::string(FOLIA_TOOL) + " usersig show --project " + project +
                                 " --folder " + home / "UsrBin");
    EXPECT_EQ(show.exitCode, 0) << show.output;
    // show names the file of the publication's own store.
    EXPECT_NE(show.output.find("File: " + sig->FileName()), std::string::npos) << show.output;
    EXPECT_NE(show.output.find("a <note>"), std::string::npos) << show.output;
    // An unknown format makes the tool end with a nonzero code.
    auto bad = test::RunCommand(tool + " --format pdf");
    EXPECT_NE(bad.exitCode, 0);
    // For a project file that does not exist, the tool fails and names the file in its output.
    auto missing =
        test::RunCommand(std::string(FOLIA_TOOL) + " usersig export " + home / "none.ezp");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("none.ezp"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace folia
