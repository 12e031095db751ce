/*
 * Exercises the XML wrapper: parsing text or files into an XmlDocument, the lookup and edit
 * helpers on its nodes, saving and reloading, and how load failures reach an optional user
 * interface that records messages. Several tests fix the refusal rules: a size limit checked
 * before reading, entity declarations rejected before expansion, and external entities never read.
 * Text-to-number and text-to-bool conversions come last.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/test_support.h"
#include "support/code_page.h"
#include "support/error.h"
#include "support/files.h"
#include "support/xml_document.h"

namespace folia {
namespace {

TEST(XmlDocument, ReadsTakeTheFirstElementAndSetRewritesIt) {
    XmlDocument doc = ParseXmlText("<r><a>one</a><a>two</a><b><t>x</t><t>y</t></b></r>", "mem");
    ASSERT_FALSE(doc.Empty());
    // Lookups take the first child with the exact, case-sensitive name, so "a" reads "one", and a
    // missing name reads as an empty string rather than an error.
    EXPECT_EQ(xGetNodeText(doc.Root(), "a"), "one");
    EXPECT_EQ(xGetNodeText(doc.Root(), "missing"), "");
    EXPECT_FALSE(xNodeExists(doc.Root(), "A"));  // case-sensitive
    // Unlike xGetNodeText, xGetChildText answers the second of the two "t" children here, "y".
    EXPECT_EQ(xGetChildText(xGetNode(doc.Root(), "b"), "t"), "y");
    // Only the first "a" is rewritten, with the vertical tab stored as a space; the count below
    // shows that setting adds no third "a".
    xSetNodeText(doc.get(), doc.Root(), "a", "new\vtext");
    EXPECT_EQ(xGetNodeText(doc.Root(), "a"), "new text");
    int count = 0;
    for (xmlNodePtr n : ChildElements(doc.Root()))
        if (NodeName(n) == "a") ++count;
    EXPECT_EQ(count, 2);
}

TEST(XmlDocument, FindOrAddKeyedAndSaveRoundTrip) {
    test::TempDir dir;
    XmlDocument doc = xInitDocument("usgUsrSig");
    xAddElement(doc.get(), doc.Root(), "initNode");
    xmlNodePtr notes = xSetNodeText(doc.get(), doc.Root(), "Notes", "");
    // The key is matched against the text of the ID child; asking again for "1" must return the
    // same node, while a new key adds another Note.
    xmlNodePtr first = xFindOrAddKeyed(doc.get(), notes, "Note", "ID", "1");
    xSetNodeText(doc.get(), first, "ID", "1");
    // Markup characters and non-ASCII bytes check that saving escapes them and reloading restores
    // them exactly.
    xSetNodeText(doc.get(), first, "Text", "a < b & \"c\" \xC3\xA9");
    EXPECT_EQ(xFindOrAddKeyed(doc.get(), notes, "Note", "ID", "1"), first);
    EXPECT_NE(xFindOrAddKeyed(doc.get(), notes, "Note", "ID", "2"), first);
    doc.Save(dir / "sig.ezh");

    XmlDocument back = xLoadXML(dir / "sig.ezh", nullptr);
    ASSERT_FALSE(back.Empty());
    EXPECT_EQ(NodeName(back.Root()), "usgUsrSig");
    // Child order survives the round trip: initNode, added first, is still the first element.
    xmlNodePtr firstChild = *ChildElements(back.Root()).begin();
    EXPECT_EQ(NodeName(firstChild), "initNode");
    xmlNodePtr note = xGetNode(xGetNode(back.Root(), "Notes"), "Note");
    EXPECT_EQ(xGetNodeText(note, "Text"), "a < b & \"c\" \xC3\xA9");
}

TEST(XmlDocument, MissingFileIsEmptyWithoutMessage) {
    test::RecordingUserInterface ui;
    // A missing file gives an empty document with no parse error and no message, unlike a broken
    // or oversized one.
    XmlDocument doc = xLoadXML("/nonexistent/file.ezh", &ui);
    EXPECT_TRUE(doc.Empty());
    EXPECT_FALSE(doc.ParseError());
    EXPECT_TRUE(ui.messages.empty());
}

TEST(XmlDocument, ParseErrorIsReportedOnceWithPosition) {
    test::TempDir dir;
    std::string path = dir.Write("broken.ezh", "<r>\n  <a>text</b>\n</r>");
    test::RecordingUserInterface ui;
    XmlDocument doc = xLoadXML(path, &ui);
    EXPECT_TRUE(doc.Empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_EQ(text.rfind("XML Parser Error:\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find("line: 2\r\n"), std::string::npos);
    EXPECT_NE(text.find("filepos: "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - path.size()), path);  // the URL ends the text
}

// A file over the limit (a page definition of hundreds of megabytes, say) is refused before it
// is read, with a message naming it; the limit is the caller's.
TEST(XmlDocument, OversizedFileIsRefusedBeforeItIsRead) {
    test::TempDir dir;
    const std::string path = dir.Write("huge.ezc", "<r/>");
    // Extending the four-byte file to one byte over the limit triggers the size check without
    // writing real content; the message reads 65 MB against a 64 MB limit.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kSettingsFileLimit + 1)), 0);
    test::RecordingUserInterface ui;
    XmlDocument doc = xLoadXML(path, &ui);
    EXPECT_TRUE(doc.Empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(path), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find("65 MB, more than the 64 MB"), std::string::npos)
        << ui.messages[0].text;
    // The refusal also sets ParseError with the file as its url, which separates it from a missing
    // file.
    ASSERT_TRUE(doc.ParseError());
    EXPECT_EQ(doc.ParseError()->url, path);
    // Within its own limit the same file is read.
    const XmlDocument within = xLoadXML(path, nullptr, kSettingsFileLimit + 1);
    EXPECT_TRUE(!within.ParseError() ||
                within.ParseError()->reason.find(" MB") == std::string::npos);
}

TEST(XmlDocument, EncodingsAndNoExternalEntities) {
    // No declaration and not UTF-8: the code page.
    XmlDocument latin = ParseXmlText("<r><a>caf\xE9</a></r>", "mem");
    EXPECT_EQ(xGetNodeText(latin.Root(), "a"), "caf\xC3\xA9");
    // Declared encodings are honoured.
    XmlDocument declared =
        ParseXmlText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>\xE9</a></r>", "mem");
    EXPECT_EQ(xGetNodeText(declared.Root(), "a"), "\xC3\xA9");
    // An external entity is never read.
    test::TempDir dir;
    std::string secret = dir.Write("secret.txt", "SECRET");
    // The entity names a real file by absolute path; the test only checks that the file's text
    // never reaches the element.
    XmlDocument xxe = ParseXmlText(
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret + "\">]><r><a>&e;</a></r>", "mem");
    EXPECT_EQ(xGetNodeText(xxe.Root(), "a").find("SECRET"), std::string::npos);
}

// A settings file that declares entities is refused before anything is expanded: a file of a
// kilobyte that would grow to gigabytes fails at once, naming the file and the entity.
TEST(XmlDocument, EntityDeclarationsAreRefused) {
    const std::string bomb = std::string(FOLIA_FIXTURES) + "/settings/entity_expansion.ezh";
    test::RecordingUserInterface ui;
    XmlDocument doc = xLoadXML(bomb, &ui);
    EXPECT_TRUE(doc.Empty());
    ASSERT_TRUE(doc.ParseError());
    EXPECT_NE(doc.ParseError()->reason.find(bomb), std::string::npos);
    EXPECT_NE(doc.ParseError()->reason.find("declares the entity \"lol0\""), std::string::npos);
    EXPECT_EQ(doc.ParseError()->line, 3);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("declares the entity"), std::string::npos);

    // Parameter and unparsed entities are refused as well: each gives an empty document and a
    // parse error.
    const std::string refused[] = {
        "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><r/>",   // a parameter entity
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"x.gif\" NDATA gif>]><r/>",  // an unparsed entity
    };
    for (const auto& text : refused) {
        XmlDocument d = ParseXmlText(text, "mem.ezh");
        EXPECT_TRUE(d.Empty()) << text;
        EXPECT_TRUE(d.ParseError()) << text;
    }
    // A document type without entities, and the predefined entities, are fine.
    XmlDocument plain =
        ParseXmlText("<!DOCTYPE r [<!ELEMENT r ANY>]><r><a>&lt;&amp;&#65;</a></r>", "mem.ezh");
    EXPECT_EQ(xGetNodeText(plain.Root(), "a"), "<&A");
}

TEST(XmlDocument, TextConversions) {
    struct BoolCase {
        const char* text;
        bool value;
    } bools[] = {{"", false},  {"True", true}, {"FALSE", false}, {"tRuE", true},
                 {"0", false}, {"-1", true},   {"7", true}};
    for (const auto& c : bools) EXPECT_EQ(TextToBool(c.text), c.value) << c.text;
    EXPECT_EQ(TextToLong(""), 0);
    EXPECT_EQ(TextToLong("-42"), -42);
    EXPECT_EQ(TextToLong("2147483647"), 2147483647L);
    // One past 2147483647, a fraction or trailing letters throw Error from TextToLong, and
    // ParseLong reports the same inputs as having no value.
    for (const char* bad : {"yes", "12abc", "1.5", "2147483648"}) {
        EXPECT_THROW(TextToLong(bad, "f.ezh: n"), Error) << bad;
        EXPECT_FALSE(ParseLong(bad)) << bad;
    }
    EXPECT_THROW(TextToBool("maybe"), Error);
    try {
        // The second argument labels the source, and the thrown Error's message must contain it.
        TextToBool("maybe", "spine.ezs: IsHidden");
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("spine.ezs: IsHidden"), std::string::npos);
    }
}

}  // namespace
}  // namespace folia
