/*
 * Converts the records of a user signature (notes, highlights, bookmarks, bookmark groups and
 * colour sets) to and from a Web Annotation JSON document. ExportWebAnnotations writes one
 * Annotation per note, highlight and bookmark. Each has a target naming the page and the quoted
 * words, plus a "folia:record" object that carries the stored form's fields. They are wrapped in
 * an AnnotationCollection with a single first page, and the groups and colour sets are added as
 * top-level arrays. ReadWebAnnotations parses the text, finds the annotations and takes in groups
 * and colour sets first. It then hands each annotation to Reader, which rebuilds one record, falls
 * back on standard Web Annotation fields where folia:record is absent, and lists in problems what
 * it leaves out.
 */
#include "annotations/usg_web_annotation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

#include "annotations/usg_text.h"
#include "support/error.h"
#include "support/text.h"

namespace folia {
namespace {

using json = nlohmann::ordered_json;

// The JSON-LD context written as the first entry of "@context".
constexpr const char* kContext = "http://www.w3.org/ns/anno.jsonld";
// Serves both as the prefix of every annotation's id and as the "folia" namespace in "@context",
// so that keys such as "folia:record" expand under it.
constexpr const char* kPrefix = "urn:x-folia:";

// A null date is written as an empty string rather than a formatted value.
std::string Date(const usgDateTime& value) {
    return value.IsNull() ? std::string() : FormatDateTime(value);
}

// The source always names the page, and carries a title only when there is one. Selectors are
// written only when there are quoted words. The position selector is added only for a known Start,
// with end = Start + length: Start 120 and length 15 give end 135, and Reader recovers the length
// 15 as end − start.
json Target(const usgAnchor& a, long length) {
    json source = {{"id", usgStoreText(a.PageRef)}, {"type", "Text"}, {"format", "text/html"}};
    if (!a.Place.Title.empty()) source["title"] = usgStoreText(a.Place.Title);
    json target = {{"type", "SpecificResource"}, {"source", source}};
    if (!a.Quote.Exact.empty()) {
        json selectors = json::array();
        selectors.push_back({{"type", "TextQuoteSelector"},
                             {"exact", usgStoreText(a.Quote.Exact)},
                             {"prefix", usgStoreText(a.Quote.Prefix)},
                             {"suffix", usgStoreText(a.Quote.Suffix)}});
        if (a.Quote.Start >= 0) {
            selectors.push_back({{"type", "TextPositionSelector"},
                                 {"start", a.Quote.Start},
                                 {"end", a.Quote.Start + length}});
        }
        target["selector"] = selectors;
    }
    return target;
}

// The stored form's fields of an anchor.
json Record(const char* kind, const usgAnchor& a) {
    // Branches are kept as an array of texts. "kind" lets Reader choose the record type without
    // relying on the motivation.
    json branches = json::array();
    for (const auto& b : a.Place.Branches) branches.push_back(usgStoreText(b));
    return {{"kind", kind},
            {"id", a.ID},
            {"relativeRoot", usgStoreText(a.PageRelRoot)},
            {"pageVersion", Date(a.PageVersion)},
            {"element", a.SourceIndex},
            {"public", a.IsPublic},
            {"user", usgStoreText(a.UserName)},
            {"leafKey", usgStoreText(a.Place.LeafKey)},
            {"branches", branches},
            {"orphaned", a.Orphaned}};
}

// The id has the form "urn:x-folia:note:7". Reader does not use it; it reads the record's ID from
// folia:record "id".
json Annotation(const char* kind, const char* motivation, const usgAnchor& a, long length) {
    return {{"id", std::string(kPrefix) + kind + ":" + std::to_string(a.ID)},
            {"type", "Annotation"},
            {"motivation", motivation},
            {"target", Target(a, length)}};
}

// Empty when the member is missing or not a string. Every text read passes through usgStoreText,
// as every text written does.
std::string Text(const json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? usgStoreText(it->get<std::string>())
                                                 : std::string();
}
// Only integer JSON numbers count, so 3.0 or "3" give otherwise.
long Number(const json& object, const char* name, long otherwise) {
    auto it = object.find(name);
    return it != object.end() && it->is_number_integer() ? it->get<long>() : otherwise;
}
// Only a JSON boolean counts; 1 or "true" give otherwise.
bool Flag(const json& object, const char* name, bool otherwise) {
    auto it = object.find(name);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}
// A missing or unparseable date gives a default usgDateTime.
usgDateTime When(const json& object, const char* name) {
    return ParseDateTime(Text(object, name)).value_or(usgDateTime{});
}
// Values outside the int32 range become 0. For IDs this means Reader's Add gives them a new ID.
int32_t Int32(long value) {
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

// The annotations of whatever form the document has.
const json* Items(const json& doc) {
    // A bare array is taken as the annotations themselves. An object is tried as a collection (its
    // "first" page, recursively) and then as a page ("items"). Only the first page is read, and
    // "next" pages are not followed.
    if (doc.is_array()) return &doc;
    if (!doc.is_object()) return nullptr;
    if (auto first = doc.find("first"); first != doc.end() && first->is_object())
        return Items(*first);
    if (auto items = doc.find("items"); items != doc.end() && items->is_array()) return &*items;
    return nullptr;
}

// Rebuilds records into out_ and appends messages to problems_. Both are held by reference and
// must outlive the Reader.
class Reader {
  public:
    Reader(usgRecords& out, std::vector<std::string>& problems, std::string source)
        : out_(out), problems_(problems), source_(std::move(source)) {}

    // The position is 1-based, as passed by ReadWebAnnotations. The page comes from the target's
    // source, which may be a string, an object with "id", or the target itself when the target is
    // a plain string. A missing folia:record becomes an empty object, so every field takes its
    // default: ID 0, public true, user "all".
    void Read(const json& a, size_t position) {
        const std::string where = source_ + ": annotation " + std::to_string(position);
        if (!a.is_object()) return Problem(where, "is not an object");
        const json target = TargetOf(a);
        json source = target.is_object() && target.contains("source") ? target["source"] : target;
        std::string page = source.is_string()   ? usgStoreText(source.get<std::string>())
                           : source.is_object() ? Text(source, "id")
                                                : "";
        if (page.empty()) return Problem(where, "names no page (target source)");
        const json record = a.contains("folia:record") && a["folia:record"].is_object()
                                ? a["folia:record"]
                                : json::object();
        usgAnchor anchor;
        anchor.PageRef = page;
        anchor.PageRelRoot = Text(record, "relativeRoot");
        anchor.PageVersion = When(record, "pageVersion");
        anchor.SourceIndex = Int32(Number(record, "element", 0));
        anchor.IsPublic = Flag(record, "public", true);
        // "all" applies only when "user" is absent. A "user" that is present but not a string
        // gives an empty name.
        anchor.UserName = record.contains("user") ? Text(record, "user") : "all";
        anchor.ID = Int32(Number(record, "id", 0));
        anchor.Place.Title = source.is_object() ? Text(source, "title") : "";
        anchor.Place.LeafKey = Text(record, "leafKey");
        if (auto b = record.find("branches"); b != record.end() && b->is_array())
            for (const auto& t : *b)
                if (t.is_string())
                    anchor.Place.Branches.push_back(usgStoreText(t.get<std::string>()));
        anchor.Orphaned = Flag(record, "orphaned", false);
        long length = 0;
        if (target.is_object() && target.contains("selector"))
            Selectors(target["selector"], anchor, length);
        // A stored kind wins over the motivation. Any kind other than "note" or "bookmark",
        // including an unknown one, ends up as a highlight.
        const std::string kind = record.contains("kind") ? Text(record, "kind") : KindOf(a);
        // A highlight can be found again only by its quoted words, unless its stored length and
        // offsets place it.
        if (anchor.Quote.Exact.empty() && kind == "highlight" && !record.contains("length"))
            return Problem(where, "has no quoted words (TextQuoteSelector) to find it by");
        if (kind == "note") return Note(a, anchor);
        if (kind == "bookmark") return Bookmark(a, record, anchor);
        Highlight(record, anchor, length);
    }

  private:
    void Problem(const std::string& where, const std::string& what) {
        problems_.push_back(where + " " + what + "; it is left out");
    }
    // Only the first of several targets is used. A missing or empty target gives null, which then
    // yields an empty page, and the annotation is left out.
    static json TargetOf(const json& a) {
        auto t = a.find("target");
        if (t == a.end()) return json();
        if (t->is_array()) return t->empty() ? json() : (*t)[0];
        return *t;
    }
    // Any body makes the annotation a note, even without a commenting motivation.
    static std::string KindOf(const json& a) {
        const std::string m = Text(a, "motivation");
        if (m == "bookmarking") return "bookmark";
        if (m == "commenting" || m == "replying" || a.contains("body")) return "note";
        return "highlight";
    }
    // Walks arrays and "refinedBy" chains recursively. A later selector of the same type
    // overwrites an earlier one. A position selector without "end" gives length 0, and a negative
    // start leaves length unchanged.
    static void Selectors(const json& s, usgAnchor& anchor, long& length) {
        if (s.is_array()) {
            for (const auto& one : s) Selectors(one, anchor, length);
            return;
        }
        if (!s.is_object()) return;
        const std::string type = Text(s, "type");
        if (type == "TextQuoteSelector") {
            anchor.Quote.Exact = Text(s, "exact");
            anchor.Quote.Prefix = Text(s, "prefix");
            anchor.Quote.Suffix = Text(s, "suffix");
        } else if (type == "TextPositionSelector") {
            const long start = Number(s, "start", -1);
            anchor.Quote.Start = Int32(start);
            if (start >= 0) length = Number(s, "end", start) - start;
        }
        if (auto refined = s.find("refinedBy"); refined != s.end())
            Selectors(*refined, anchor, length);
    }
    // A single body becomes a one-element list; a missing body gives none.
    static std::vector<json> Bodies(const json& a) {
        std::vector<json> out;
        auto b = a.find("body");
        if (b == a.end()) return out;
        if (b->is_array()) {
            for (const auto& one : *b) out.push_back(one);
        } else {
            out.push_back(*b);
        }
        return out;
    }
    // Each non-tagging body becomes one entry. An explicit "folia:entry" ID is kept, and entries
    // without one get one more than the largest ID seen so far. For bodies with IDs 5, none and 2,
    // the IDs become 5, 6 and 2. An entry's date comes from the body's "created", or else from the
    // annotation's.
    void Note(const json& a, const usgAnchor& anchor) {
        auto note = std::make_shared<usgNote>();
        static_cast<usgAnchor&>(*note) = anchor;
        int32_t entryID = 0;
        for (const json& body : Bodies(a)) {
            std::string text =
                body.is_string() ? usgStoreText(body.get<std::string>()) : Text(body, "value");
            if (body.is_object() && Text(body, "purpose") == "tagging") continue;
            std::string user = "all";
            if (body.is_object() && body.contains("creator")) {
                const json& c = body["creator"];
                user = c.is_string() ? usgStoreText(c.get<std::string>()) : Text(c, "name");
            }
            const usgDateTime date = body.is_object() ? When(body, "created") : When(a, "created");
            const int32_t id = body.is_object() ? Int32(Number(body, "folia:entry", 0)) : 0;
            // Line ends are turned back into CRLF here, after the export turned CRLF into LF.
            note->NoteEntries().Add(user, date.IsNull() ? When(a, "created") : date,
                                    ReplaceLineEnds(text), id ? id : ++entryID);
            entryID = std::max(entryID, id);
        }
        Add(out_.Notes(), note);
    }
    // The length is taken from the stored "length" first, then from the position selector's span,
    // and then from the quoted words counted in code points ("café" gives 4). Colour set 1 is the
    // default.
    void Highlight(const json& record, const usgAnchor& anchor, long length) {
        auto h = std::make_shared<usgHighlight>();
        static_cast<usgAnchor&>(*h) = anchor;
        h->OffsetSourceIndex = Int32(Number(record, "offsetElement", anchor.SourceIndex));
        h->OffsetCharStart = Int32(Number(record, "offset", 0));
        h->CharLength = Int32(
            Number(record, "length",
                   length > 0 ? length : static_cast<long>(usgToUtf32(anchor.Quote.Exact).size())));
        h->ColorSetID = Int32(Number(record, "colorSet", 1));
        Add(out_.Highlights(), h);
    }
    // The first describing body supplies the text; tagging bodies, which the export writes for the
    // group title, are skipped. Without a text, the page title is used, and without a title, the
    // page reference. The group comes only from folia:record "group".
    void Bookmark(const json& a, const json& record, const usgAnchor& anchor) {
        auto b = std::make_shared<usgBookmark>();
        static_cast<usgAnchor&>(*b) = anchor;
        for (const json& body : Bodies(a)) {
            if (!body.is_object()) continue;
            if (Text(body, "purpose") == "tagging") continue;
            if (b->Text.empty()) b->Text = Text(body, "value");
        }
        if (b->Text.empty())
            b->Text = anchor.Place.Title.empty() ? anchor.PageRef : anchor.Place.Title;
        b->GroupID = Int32(Number(record, "group", 0));
        b->DateCreated = When(a, "created");
        b->OrderIndex = Int32(Number(record, "order", 0));
        Add(out_.Bookmarks(), b);
    }
    // Missing, zero and negative IDs, including out-of-range ones that Int32 turned into 0, also
    // get NextFreeID.
    template <class Collection, class T>
    void Add(Collection& c, std::shared_ptr<T> record) {
        // IDs held twice in the document: the later one gets a new ID.
        if (record->ID <= 0 || c.item(record->ID)) record->ID = c.NextFreeID();
        c.AddObject(record);
    }
    // CRLF, a lone CR and a lone LF each become a single CRLF. For example, "a\rb\nc\r\n" gives
    // "a\r\nb\r\nc\r\n", because the CR of a CRLF pair is skipped and its LF emits the pair.
    static std::string ReplaceLineEnds(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            if (text[i] == '\n' || text[i] == '\r') {
                out += "\r\n";
            } else {
                out += text[i];
            }
        }
        return out;
    }

    usgRecords& out_;
    std::vector<std::string>& problems_;
    std::string source_;
};

}  // namespace

// A note's or bookmark's position span is its quoted words counted in code points, while a
// highlight uses its stored CharLength. Note entry texts are written with LF line ends.
std::string ExportWebAnnotations(const usgRecords& records, const std::string& label) {
    json items = json::array();
    for (const auto& n : records.Notes()) {
        json a = Annotation("note", "commenting", n,
                            static_cast<long>(usgToUtf32(n.Quote.Exact).size()));
        json bodies = json::array();
        for (const auto& e : n.NoteEntries()) {
            bodies.push_back({{"type", "TextualBody"},
                              {"value", ReplaceAll(usgStoreText(e.Text), "\r\n", "\n")},
                              {"format", "text/plain"},
                              {"created", Date(e.EntryDate)},
                              {"creator", {{"type", "Person"}, {"name", usgStoreText(e.UserName)}}},
                              {"folia:entry", e.ID}});
        }
        a["body"] = bodies;
        a["folia:record"] = Record("note", n);
        items.push_back(std::move(a));
    }
    for (const auto& h : records.Highlights()) {
        json a = Annotation("highlight", "highlighting", h, h.CharLength);
        json r = Record("highlight", h);
        r["offsetElement"] = h.OffsetSourceIndex;
        r["offset"] = h.OffsetCharStart;
        r["length"] = h.CharLength;
        r["colorSet"] = h.ColorSetID;
        // The colours are copied into each highlight's record only for people reading the file.
        // Reader takes the colour set from "colorSet" and the top-level colour sets.
        if (const usgColorSet* set = records.ColorSets().item(h.ColorSetID)) {
            r["foreground"] = usgStoreText(set->ForeHTML);
            r["background"] = usgStoreText(set->BackHTML);
        }
        a["folia:record"] = r;
        items.push_back(std::move(a));
    }
    for (const auto& b : records.Bookmarks()) {
        json a = Annotation("bookmark", "bookmarking", b,
                            static_cast<long>(usgToUtf32(b.Quote.Exact).size()));
        a["created"] = Date(b.DateCreated);
        json bodies = json::array();
        bodies.push_back(
            {{"type", "TextualBody"}, {"value", usgStoreText(b.Text)}, {"purpose", "describing"}});
        // The group title is exported as a tagging body. A GroupID that names no group writes no
        // tagging body, but "group" still keeps the ID.
        if (const usgBookmarkGroup* g = records.BookmarkGroups().item(b.GroupID))
            bodies.push_back({{"type", "TextualBody"},
                              {"value", usgStoreText(g->GroupTitle)},
                              {"purpose", "tagging"}});
        a["body"] = bodies;
        json r = Record("bookmark", b);
        r["group"] = b.GroupID;
        r["order"] = b.OrderIndex;
        a["folia:record"] = r;
        items.push_back(std::move(a));
    }
    // The count is taken before items is moved into the page.
    const size_t total = items.size();
    json doc = {
        {"@context", json::array({kContext, {{"folia", kPrefix}}})},
        {"type", "AnnotationCollection"},
        {"label", usgStoreText(label)},
        {"total", total},
        {"first", {{"type", "AnnotationPage"}, {"startIndex", 0}, {"items", std::move(items)}}}};
    json groups = json::array();
    for (const auto& g : records.BookmarkGroups()) {
        groups.push_back({{"id", g.ID},
                          {"title", usgStoreText(g.GroupTitle)},
                          {"public", g.IsPublic},
                          {"user", usgStoreText(g.UserName)},
                          {"created", Date(g.DateCreated)},
                          {"order", g.OrderIndex}});
    }
    json sets = json::array();
    for (const auto& s : records.ColorSets()) {
        sets.push_back({{"id", s.ID},
                        {"foreground", usgStoreText(s.ForeHTML)},
                        {"background", usgStoreText(s.BackHTML)},
                        {"bold", s.Bold},
                        {"italic", s.Italic},
                        {"underline", s.Underline}});
    }
    doc["folia:bookmarkGroups"] = groups;
    doc["folia:colorSets"] = sets;
    // The dump uses an indent of two spaces. Invalid UTF-8 is replaced instead of throwing, and
    // the text ends with a newline.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Malformed JSON throws Error naming the source. Problems with single annotations are only
// appended to problems, and reading goes on.
usgRecords ReadWebAnnotations(const std::string& text, const std::string& source,
                              std::vector<std::string>& problems) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw Error(source + " is not JSON: " + e.what());
    }
    const json* items = Items(doc);
    // A lone Annotation is wrapped in an array that replaces doc, so items points into doc. The
    // root is then an array, and no groups or colour sets are read.
    if (!items && doc.is_object() && Text(doc, "type") == "Annotation") {
        json one = json::array({doc});
        doc = one;
        items = &doc;
    }
    if (!items)
        throw Error(
            source +
            " holds no annotations (no AnnotationCollection, AnnotationPage or Annotation)");
    usgRecords out;
    const json& root = doc;
    if (root.is_object()) {
        // Groups and colour sets are added before the annotations, so that bookmarks and
        // highlights read afterwards can refer to their IDs. Entries that are not objects are
        // skipped.
        if (auto g = root.find("folia:bookmarkGroups"); g != root.end() && g->is_array()) {
            for (const auto& x : *g) {
                if (!x.is_object()) continue;
                out.BookmarkGroups().Add(Text(x, "title"), Flag(x, "public", true), Text(x, "user"),
                                         Int32(Number(x, "id", 0)), When(x, "created"),
                                         Int32(Number(x, "order", 0)));
            }
        }
        if (auto s = root.find("folia:colorSets"); s != root.end() && s->is_array()) {
            for (const auto& x : *s) {
                if (!x.is_object()) continue;
                out.ColorSets().Add(Text(x, "foreground"), Text(x, "background"),
                                    Int32(Number(x, "id", 0)), Flag(x, "bold", false),
                                    Flag(x, "italic", false), Flag(x, "underline", false));
            }
        }
    }
    Reader reader(out, problems, source);
    size_t position = 0;
    for (const auto& a : *items) reader.Read(a, ++position);
    return out;
}

}  // namespace folia
