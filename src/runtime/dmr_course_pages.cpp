/*
 * Builds the course's HTML pages and keeps the reader's answers. LoadCourse parses the course
 * document into course_, which BuildChapterPage then reads, so LoadCourse must run first.
 * BuildProgressPage and StoreAnswers both start from LoadProgress, which prefers the reader's
 * answers file and falls back to the publication's progress document, so answers stored once show
 * on later progress pages. Every generated page goes through WritePage, which puts the META
 * element and a BASE element before the body and creates the page's folder when needed.
 * CourseAnswersFile derives a per-publication answers path from the publication folder's real
 * path.
 */
#include "runtime/dmr_course_pages.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "runtime/dmr_transform.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "support/user_interface.h"

namespace folia {

namespace {

// File names under dmrroot, looked up with FindCaseInsensitive; the reader's answers file reuses
// kProgressFile as its own file name.
constexpr const char* kCourseFile = "lrnbs.xml";
constexpr const char* kProgressFile = "progress.xml";

// Copies the attribute into a std::string and frees libxml's buffer; an absent attribute gives an
// empty string, the same as an empty one.
std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (!value) return std::string();
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// A folder as the address a BASE element holds: "/" separated, with the characters that would
// end or change an address escaped, and a final "/".
std::string FolderAddress(const std::string& folder) {
    std::string address;
    for (unsigned char c : folder) {
        // Only these characters are escaped; everything else, '/' and the bytes of non-ASCII text
        // included, passes through unchanged. For example "My Course" becomes "My%20Course/".
        if (c == ' ' || c == '%' || c == '#' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '&' || c == '\'') {
            // Room for '%', two upper-case hex digits and the terminator: '#' (0x23) gives "%23".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            address += escaped;
        } else {
            address += static_cast<char>(c);
        }
    }
    // The trailing '/' makes the BASE address a folder, so relative links resolve inside it; an
    // empty folder gives "/".
    if (address.empty() || address.back() != '/') address += '/';
    return address;
}

}  // namespace

std::string CourseAnswersFile(const std::string& dataFolder, const std::string& rootFolder) {
    std::error_code ec;
    // weakly_canonical resolves links and ".." so different spellings of one folder map to the
    // same answers file; on failure the given path is hashed as it is.
    std::string real = std::filesystem::weakly_canonical(rootFolder, ec).string();
    if (ec || real.empty()) real = rootFolder;
    // 64-bit FNV-1a over the bytes of the real path: each byte is XORed in, then the hash is
    // multiplied by the FNV prime. Publications in folders with the same last name still get
    // different files because their real paths differ.
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : real) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char hex[17];
    // Zero-padded to exactly 16 hex digits, which with the terminator fill hex's 17 bytes.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    std::string folder = real;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing '/' are dropped first so the name comes from the folder's last component; a lone
    // "/" is kept.
    std::string name = CleanName(GetFileName(folder, true), false, "-_.");
    // A name that comes out empty or starts with '.' is replaced by "course".
    if (name.empty() || name[0] == '.') name = "course";
    // For a folder /srv/pubs/Tides whose name CleanName leaves as it is, this gives
    // "<dataFolder>/courses/Tides-<16 hex digits>/progress.xml".
    return dataFolder + "/courses/" + name + "-" + hex + "/" + kProgressFile;
}

dmrCoursePages::dmrCoursePages(dmrCourseFolders folders, dmrLanguage language, UserInterface* ui)
    : folders_(std::move(folders)), language_(std::move(language)), ui_(ui) {}

std::string dmrCoursePages::ImageRoot() const {
    return JoinPath(folders_.dmrRoot, language_.language) + "/";
}

bool dmrCoursePages::LoadCourse() {
    std::string path = FindCaseInsensitive(JoinPath(folders_.dmrRoot, kCourseFile));
    // xLoadXML gets no UserInterface here; a parse error is reported just below with its own
    // title. A missing or unparsable file leaves course_ empty.
    course_ = xLoadXML(path, nullptr);
    if (course_.ParseError() && ui_) {
        ui_->ShowMessage(FormatXmlParseError(*course_.ParseError()), "LRN load error");
    }
    return !course_.Empty();
}

std::string dmrCoursePages::WritePage(const std::string& path, const std::string& baseFolder,
                                      const std::string& body) const {
    // The page is the META element, then the BASE element, then the body; relative addresses in
    // the body resolve against baseFolder.
    std::string page = kGeneratedPageMeta;
    page += "<BASE href=\"" + FolderAddress(baseFolder) + "\">\n";
    page += body;
    std::string folder = GetParentFolder(path);
    if (!FolderExists(folder)) MakePrivateFolder(folder);
    WriteFileAtomically(path, page);
    // Returns the path it was given, so each Build method can return it directly.
    return path;
}

std::string dmrCoursePages::BuildChapterPage(const std::string& mode, const std::string& chapter,
                                             bool toc) {
    // Mode "questions" selects showchapter.xsl; every other mode selects chanswer.xsl.
    std::string sheet = FindCaseInsensitive(
        JoinPath(folders_.dmrRoot, mode == "questions" ? "showchapter.xsl" : "chanswer.xsl"));
    // ./ezChapter[@id=chapter]/<language folder> of the course document's root.
    xmlNodePtr node = nullptr;
    // The first ezChapter with a matching id that also has a child for the language folder is
    // used; a chapter with the id but no such child is skipped.
    for (xmlNodePtr c : ChildElements(course_.Root())) {
        if (NodeName(c) != "ezChapter" || Attribute(c, "id") != chapter) continue;
        node = xGetNode(c, language_.folder);
        if (node) break;
    }
    if (!node) {
        throw Error("The course " + JoinPath(folders_.dmrRoot, kCourseFile) + " has no chapter " +
                    chapter + " in " + language_.folder + ".");
    }
    // The transform starts at the chapter's node within the course document, so a style sheet
    // may read the chapter's parent, the root and the other chapters.
    std::string output = TransformWithStyleSheet(
        sheet, folders_.dmrRoot, course_.get(),
        {{"mode", mode},
         {"imgroot", ImageRoot()},
         {"lang", language_.language},
         {"folia-chapter", chapter},
         {"folia-language", language_.folder}},
        ui_, "(/*/ezChapter[@id=$folia-chapter]/*[name()=$folia-language])[1]");
    // The table-of-contents page goes to the top of the output folder, the normal one into a
    // language subfolder; both take <dmrroot>/<language> as their BASE.
    std::string path =
        toc ? JoinPath(folders_.outputFolder, "fr_toc.htm")
            : JoinPath(JoinPath(folders_.outputFolder, language_.language), "showchapter.htm");
    return WritePage(path, JoinPath(folders_.dmrRoot, language_.language), output);
}

XmlDocument dmrCoursePages::LoadProgress() const {
    // The reader's file is used only when it exists and loads non-empty; otherwise the
    // publication's progress document is read.
    if (FileExists(folders_.answersFile)) {
        XmlDocument own = xLoadXML(folders_.answersFile, ui_);
        if (!own.Empty()) return own;
    }
    return xLoadXML(FindCaseInsensitive(JoinPath(folders_.dmrRoot, kProgressFile)), ui_);
}

std::string dmrCoursePages::BuildProgressPage() {
    XmlDocument progress = LoadProgress();
    if (progress.Empty()) {
        throw Error("The progress file " + JoinPath(folders_.dmrRoot, kProgressFile) +
                    " is missing or cannot be read.");
    }
    std::string sheet = FindCaseInsensitive(JoinPath(folders_.dmrRoot, "showprogress.xsl"));
    std::string output = TransformWithStyleSheet(sheet, folders_.dmrRoot, progress.get(),
                                                 {{"lang", language_.language}}, ui_);
    // The progress page's relative links resolve against dmrroot itself, not a language folder.
    return WritePage(ProgressPagePath(), folders_.dmrRoot, output);
}

std::string dmrCoursePages::ProgressPagePath() const {
    return JoinPath(folders_.outputFolder, "showprogress.htm");
}

std::string dmrCoursePages::BuildSearchResultsPage(const std::string& criteria,
                                                   const std::vector<dmrCourseHit>& hits,
                                                   const std::vector<std::string>& urls) {
    // Every text from the caller or the language tables is HTML-escaped before it goes into the
    // page.
    const std::string& language = language_.language;
    std::string heading = SearchResultsTitle(language);
    std::string body = "<html><head><title>";
    AppendHtmlEscaped(body, heading);
    body +=
        "</title><link rel=\"stylesheet\" href=\"course.css\"></head>\n<body class=\"results\">";
    body += "<h1 id=\"title\">";
    AppendHtmlEscaped(body, heading);
    body += "</h1>\n<p id=\"criteria\">";
    AppendHtmlEscaped(body, criteria);
    body += "</p>\n<p id=\"summary\">";
    AppendHtmlEscaped(
        body, hits.empty() ? NoResultsText(language) : ChaptersFoundText(language, hits.size()));
    body += "</p>\n<ol id=\"results\">\n";
    // Only as many results as both vectors hold are listed, so a hit without a url is left out.
    // Ids count from 1: result1, result2 and so on.
    for (size_t i = 0; i < hits.size() && i < urls.size(); ++i) {
        // The address comes last in the link: the runtime reads it from the link's markup.
        body += "<li><a id=\"result" + std::to_string(i + 1) + "\" href=\"";
        AppendHtmlEscaped(body, urls[i]);
        body += "\">";
        AppendHtmlEscaped(body, hits[i].title);
        body += "</a> <span class=\"context\">";
        AppendHtmlEscaped(body, hits[i].context);
        body += "</span></li>\n";
    }
    body += "</ol>\n</body></html>\n";
    // The relative course.css link resolves under dmrroot through the BASE element.
    return WritePage(JoinPath(folders_.outputFolder, "searchresults.htm"), folders_.dmrRoot, body);
}

void dmrCoursePages::StoreAnswers(
    const std::function<std::optional<std::string>(const std::string&)>& value) {
    // Starting from LoadProgress means the first store copies the publication's rows into the
    // reader's file, and later stores update that file.
    XmlDocument progress = LoadProgress();
    xmlNodePtr rows = progress.Root();
    // A document without a "rows" root is left alone and nothing is written.
    if (!rows || NodeName(rows) != "rows") return;
    for (xmlNodePtr row : ChildElements(rows)) {
        if (NodeName(row) != "row") continue;
        std::string id = Attribute(row, "id");
        for (const char* column : {"col4", "col6", "col7"}) {
            // Input names are the column, '_' and the row's id: row id 3 asks for col4_3, col6_3
            // and col7_3. An absent value leaves that answer as it is.
            std::optional<std::string> answer = value(std::string(column) + "_" + id);
            if (!answer) continue;
            // The answer goes into the row's child element named column + "ans", such as col4ans.
            xSetNodeText(progress.get(), row, std::string(column) + "ans", *answer);
        }
    }
    std::string folder = GetParentFolder(folders_.answersFile);
    if (!FolderExists(folder)) MakePrivateFolder(folder);
    progress.Save(folders_.answersFile);
}

}  // namespace folia
