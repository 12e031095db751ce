/*
 * Turns a user signature into one text document, in HTML, Markdown or a plain JSON form, or hands
 * it to ExportWebAnnotations for the W3C form. Each writer walks the notes, highlights and
 * bookmarks in collection order. PagePlain, Position, Colour and GroupTitle give the wording, and
 * Html, Md or Json escape it for the target after passing it through usgStoreText.
 * ExportAnnotations picks the writer from the format, and ParseExportFormat maps a name to a
 * format. Nothing is kept between calls.
 */
#include "annotations/usg_export.h"

#include <cctype>

#include <cstdio>
#include <functional>

#include "annotations/usg_text.h"
#include "annotations/usg_web_annotation.h"
#include "support/text.h"

namespace folia {
namespace {

// A null date becomes the empty string; any other date is the ISO 8601 text of FormatDateTime.
std::string Date(const usgDateTime& value) {
    return value.IsNull() ? std::string() : FormatDateTime(value);
}

// Note text with its line breaks as single line feeds.
std::string Lines(const std::string& text) {
    // CR LF pairs are replaced before lone CRs, so "a\r\nb\rc" gives "a\nb\nc"; in the other order
    // the pair would give "\n\n", an extra blank line.
    return ReplaceAll(ReplaceAll(usgStoreText(text), "\r\n", "\n"), "\r", "\n");
}

// Only the characters HTML reads as markup are escaped, and the stored form of the text is what
// gets escaped; no tags are added.
std::string Html(const std::string& raw) {
    std::string out;
    AppendHtmlEscaped(out, usgStoreText(raw));
    return out;
}

std::string HtmlLines(const std::string& text) {
    // The text is escaped before the breaks are added, so the inserted <br> tags are not escaped
    // themselves.
    return ReplaceAll(Html(Lines(text)), "\n", "<br>\n");
}

// Text set into a Markdown line: only what Markdown would read as markup is escaped (emphasis,
// code, links, HTML, entities, table and strike-through marks, and a line start that would make
// a heading, a quote, a list or a rule), so that names like "demo.ezp" or "2024-05-01 10:30" stay
// as written. Line breaks become spaces.
bool IsWordByte(char c) {
    // Every byte of 0x80 and above counts as a word byte, so an underscore between two UTF-8
    // letters is left unescaped.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u);
}

std::string Md(const std::string& raw) {
    // These characters are escaped wherever they appear; the other marks below depend on their
    // place.
    static const std::string kAlways = "\\`*[]<>&|~";
    std::string text = usgStoreText(raw);
    for (char& c : text) {
        // Breaks and tabs become spaces first, so the value is a single line and `first` is where
        // that line's text begins.
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    std::string out;
    // This is npos for empty or all-blank text, and then no character counts as a line start.
    const size_t first = text.find_first_not_of(' ');
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool escape = kAlways.find(c) != std::string::npos;
        // "a_b" stays as written, while "_a", "a_" and "a _b" get the backslash, since there the
        // underscore touches a boundary.
        if (c == '_') {
            // Inside a word an underscore is never emphasis.
            escape = i == 0 || i + 1 == text.size() || !IsWordByte(text[i - 1]) ||
                     !IsWordByte(text[i + 1]);
        }
        // Only the first non-blank character can open a heading, quote, list or rule, so "-5
        // degrees" becomes "\-5 degrees" while "a-b" is untouched.
        if (i == first && std::string("#>-+=").find(c) != std::string::npos) escape = true;
        // "1." or "1)" at the start would begin a numbered list.
        if ((c == '.' || c == ')') && first != std::string::npos && i > first &&
            text.find_first_not_of("0123456789", first) == i)
            escape = true;
        if (escape) out += '\\';
        out += c;
    }
    return out;
}

// Quotes, backslashes and control bytes are escaped; bytes of 0x80 and above are copied unchanged,
// so UTF-8 text stays as it is.
std::string Json(const std::string& raw) {
    std::string out = "\"";
    for (char c : usgStoreText(raw)) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// A signature without a project file name gets the plain heading "Annotations".
std::string Title(const usgUsrSig& sig) {
    return sig.ProjectFileName.empty() ? "Annotations"
                                       : "Annotations of " + usgStoreText(sig.ProjectFileName);
}

// "page.htm" or "page.htm (in \lib)", after the page's title when it is known: "Title, page.htm";
// then the quoted words, and a word for a record whose words the page no longer has.
std::string PagePlain(const usgAnchor& a) {
    // With PageRef "page.htm", PageRelRoot "\lib", title "Intro" and quote "word", the result is
    // "Intro", page.htm (in \lib): “word”. The result is not escaped here; every caller wraps it
    // in Html or Md.
    std::string page =
        a.PageRelRoot.empty() ? a.PageRef : a.PageRef + " (in " + a.PageRelRoot + ")";
    if (!a.Place.Title.empty()) page = "\"" + a.Place.Title + "\", " + page;
    if (!a.Quote.Exact.empty()) page += ": \u201C" + a.Quote.Exact + "\u201D";
    if (a.Orphaned) page += " (its place was lost in a new edition)";
    return page;
}

// A group ID the signature does not hold gives the empty string, which HTML shows as an empty cell
// and Markdown leaves out.
std::string GroupTitle(const usgUsrSig& sig, int32_t groupID) {
    const usgBookmarkGroup* group = sig.BookmarkGroups().item(groupID);
    return group ? group->GroupTitle : std::string();
}

// "#000000 on #FFFF00", or the colour set's number when the signature does not hold it.
std::string Colour(const usgUsrSig& sig, int32_t colorSetID) {
    // Colour set 7 with no entry gives "colour set 7", so the export never fails on a missing set.
    const usgColorSet* set = sig.ColorSets().item(colorSetID);
    if (!set) return "colour set " + std::to_string(colorSetID);
    return set->ForeHTML + " on " + set->BackHTML;
}

// CharLength 5, OffsetCharStart 12 and OffsetSourceIndex 3 give "5 characters from character 12 of
// element 3".
std::string Position(const usgHighlight& h) {
    return std::to_string(h.CharLength) + " characters from character " +
           std::to_string(h.OffsetCharStart) + " of element " + std::to_string(h.OffsetSourceIndex);
}

// Every value, including the title, goes through Html. A section with no records gets "None." in
// place of its content.
std::string ToHtml(const usgUsrSig& sig) {
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                      Html(Title(sig)) + "</title>\n</head>\n<body>\n<h1>" + Html(Title(sig)) +
                      "</h1>\n";
    out += "<h2>Notes</h2>\n";
    if (sig.Notes().Count() == 0) out += "<p>None.</p>\n";
    for (const auto& n : sig.Notes()) {
        // Giving each note the id "note-<ID>" lets a link point at a single note.
        out += "<section class=\"note\" id=\"note-" + std::to_string(n.ID) + "\">\n<h3>Page " +
               Html(PagePlain(n)) + ", element " + std::to_string(n.SourceIndex) + "</h3>\n";
        for (const auto& e : n.NoteEntries()) {
            out += "<p class=\"entry\"><time>" + Html(Date(e.EntryDate)) + "</time><br>\n" +
                   HtmlLines(e.Text) + "</p>\n";
        }
        out += "</section>\n";
    }
    out += "<h2>Highlights</h2>\n";
    if (sig.Highlights().Count() == 0) {
        out += "<p>None.</p>\n";
    } else {
        // The table, with its header row, is written only when there is at least one highlight.
        out += "<table>\n<tr><th>Page</th><th>Position</th><th>Colour</th></tr>\n";
        for (const auto& h : sig.Highlights()) {
            out += "<tr><td>" + Html(PagePlain(h)) + "</td><td>" + Html(Position(h)) + "</td><td>" +
                   Html(Colour(sig, h.ColorSetID)) + "</td></tr>\n";
        }
        out += "</table>\n";
    }
    out += "<h2>Bookmarks</h2>\n";
    if (sig.Bookmarks().Count() == 0) {
        out += "<p>None.</p>\n";
    } else {
        out += "<table>\n<tr><th>Title</th><th>Page</th><th>Group</th></tr>\n";
        for (const auto& b : sig.Bookmarks()) {
            out += "<tr><td>" + Html(b.Text) + "</td><td>" + Html(PagePlain(b)) + "</td><td>" +
                   Html(GroupTitle(sig, b.GroupID)) + "</td></tr>\n";
        }
        out += "</table>\n";
    }
    return out + "</body>\n</html>\n";
}

std::string ToMarkdown(const usgUsrSig& sig) {
    // The title is escaped with Md, so a project name beginning with "#" or "-" does not add to
    // the heading markup.
    std::string out = "# " + Md(Title(sig)) + "\n\n## Notes\n\n";
    if (sig.Notes().Count() == 0) out += "None.\n\n";
    for (const auto& n : sig.Notes()) {
        out +=
            "### Page " + Md(PagePlain(n)) + ", element " + std::to_string(n.SourceIndex) + "\n\n";
        for (const auto& e : n.NoteEntries()) {
            // The date is set in asterisks for emphasis, and Md escapes any asterisk inside it, so
            // the emphasis cannot be broken early.
            out += "*" + Md(Date(e.EntryDate)) + "*\n\n";
            const std::string text = Lines(e.Text);
            size_t start = 0;
            // Because the test is `<=`, an empty text still gives one "> " line and a trailing
            // break gives a final empty "> " line; "a\nb" gives "> a" and "> b". Each line is
            // passed to Md on its own, so markup at the start of every line is escaped; Md would
            // turn the whole text into a single line.
            while (start <= text.size()) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                out += "> " + Md(text.substr(start, end - start)) + "\n";
                start = end + 1;
            }
            out += "\n";
        }
    }
    out += "## Highlights\n\n";
    if (sig.Highlights().Count() == 0) out += "None.\n\n";
    for (const auto& h : sig.Highlights()) {
        out += "- Page " + Md(PagePlain(h)) + ": " + Md(Position(h)) + ", " +
               Md(Colour(sig, h.ColorSetID)) + "\n";
    }
    // The list needs a closing blank line only when it has items, because "None." already ends
    // with one.
    if (sig.Highlights().Count() != 0) out += "\n";
    out += "## Bookmarks\n\n";
    if (sig.Bookmarks().Count() == 0) out += "None.\n";
    for (const auto& b : sig.Bookmarks()) {
        const std::string group = GroupTitle(sig, b.GroupID);
        // A bookmark whose group has no title leaves out the ", group" part.
        out += "- " + Md(b.Text) + ": page " + Md(PagePlain(b)) +
               (group.empty() ? std::string() : ", group " + Md(group)) + "\n";
    }
    return out;
}

// Members of one JSON object, written in order.
class JsonObject {
  public:
    JsonObject& Text(const char* name, const std::string& value) { return Raw(name, Json(value)); }
    JsonObject& Int(const char* name, long value) { return Raw(name, std::to_string(value)); }
    // The value is inserted as it is, so callers must pass valid JSON, such as "true" or an
    // escaped string.
    JsonObject& Raw(const char* name, const std::string& json) {
        // The first member opens the brace and each later one is preceded by ", "; member names
        // are escaped by Json as well.
        out_ += (out_.empty() ? "{" : ", ") + Json(name) + ": " + json;
        return *this;
    }
    // An object with no members is written as "{}" rather than "}".
    std::string Done() const { return out_.empty() ? "{}" : out_ + "}"; }

  private:
    std::string out_;
};

// An empty collection gives "[]". Otherwise each item goes on its own line, indented two spaces
// past `indent`, with the bracket closed at `indent`; two items at indent "  " give "[\n    A,\n
// B\n  ]".
template <class Collection, class Write>
std::string JsonArray(const Collection& items, Write write, const std::string& indent) {
    std::string out = "[";
    bool first = true;
    for (const auto& item : items) {
        out += (first ? "\n" : ",\n") + indent + "  " + write(item);
        first = false;
    }
    return out + (first ? "]" : "\n" + indent + "]");
}

// The object is returned without Done, so each caller can add its own members after the anchor's
// members.
JsonObject Anchor(const usgAnchor& a) {
    JsonObject o;
    o.Int("id", a.ID)
        .Text("page", a.PageRef)
        .Text("title", a.Place.Title)
        .Text("quote", a.Quote.Exact)
        .Raw("orphaned", a.Orphaned ? "true" : "false")
        .Text("relativeRoot", a.PageRelRoot)
        .Text("pageVersion", Date(a.PageVersion))
        .Int("element", a.SourceIndex);
    return o;
}

std::string ToJson(const usgUsrSig& sig) {
    const std::string notes = JsonArray(
        sig.Notes(),
        [](const usgNote& n) {
            return Anchor(n)
                .Raw("entries", JsonArray(
                                    n.NoteEntries(),
                                    [](const usgNoteEntry& e) {
                                        return JsonObject()
                                            .Int("id", e.ID)
                                            .Text("date", Date(e.EntryDate))
                                            .Text("user", e.UserName)
                                            .Text("text", Lines(e.Text))
                                            .Done();
                                    },
                                    "    "))
                .Done();
        },
        "  ");
    const std::string highlights = JsonArray(
        sig.Highlights(),
        [&sig](const usgHighlight& h) {
            JsonObject o = Anchor(h);
            o.Int("offsetElement", h.OffsetSourceIndex)
                .Int("offset", h.OffsetCharStart)
                .Int("length", h.CharLength)
                .Int("colorSet", h.ColorSetID);
            // The foreground and background members appear only when the signature holds the
            // colour set, so readers of the output must allow for them to be missing.
            if (const usgColorSet* set = sig.ColorSets().item(h.ColorSetID))
                o.Text("foreground", set->ForeHTML).Text("background", set->BackHTML);
            return o.Done();
        },
        "  ");
    const std::string bookmarks = JsonArray(
        sig.Bookmarks(),
        [&sig](const usgBookmark& b) {
            return Anchor(b)
                .Text("title", b.Text)
                .Int("group", b.GroupID)
                .Text("groupTitle", GroupTitle(sig, b.GroupID))
                .Int("order", b.OrderIndex)
                .Text("created", Date(b.DateCreated))
                .Done();
        },
        "  ");
    const std::string groups = JsonArray(
        sig.BookmarkGroups(),
        [](const usgBookmarkGroup& g) {
            return JsonObject()
                .Int("id", g.ID)
                .Text("title", g.GroupTitle)
                .Int("order", g.OrderIndex)
                .Text("created", Date(g.DateCreated))
                .Done();
        },
        "  ");
    // The keys are written in a fixed order. projectVersion is the empty string when the project
    // has no date.
    return "{\n  \"project\": " + Json(sig.ProjectFileName) +
           ",\n  \"projectVersion\": " + Json(Date(sig.ProjectVersion)) +
           ",\n  \"notes\": " + notes + ",\n  \"highlights\": " + highlights +
           ",\n  \"bookmarks\": " + bookmarks + ",\n  \"bookmarkGroups\": " + groups + "\n}\n";
}

}  // namespace

// Names are matched exactly and in lower case, so "HTML" gives nullopt.
std::optional<UsgExportFormat> ParseExportFormat(const std::string& name) {
    if (name == "html") return UsgExportFormat::Html;
    if (name == "md" || name == "markdown") return UsgExportFormat::Markdown;
    if (name == "json") return UsgExportFormat::Json;
    if (name == "w3c" || name == "jsonld") return UsgExportFormat::WebAnnotation;
    return std::nullopt;
}

std::string ExportAnnotations(const usgUsrSig& sig, UsgExportFormat format) {
    switch (format) {
        case UsgExportFormat::Html:
            return ToHtml(sig);
        case UsgExportFormat::Markdown:
            return ToMarkdown(sig);
        case UsgExportFormat::WebAnnotation:
            return ExportWebAnnotations(sig, Title(sig));
        case UsgExportFormat::Json:
            // Json breaks out of the switch instead of returning, so ToJson also handles an enum
            // value outside the four named ones.
            break;
    }
    return ToJson(sig);
}

}  // namespace folia
