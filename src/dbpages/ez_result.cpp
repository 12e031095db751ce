/*
 * Renders the records of a record set into HTML files in the temporary folder. GetOutput reads the
 * definition's results page and takes the inner HTML of its "ezParentRepeat" element as a record
 * template. It copies the template into one numbered container per record in the requested window,
 * then walks the record set and fills each container's result cells through FillCell and
 * ImageMarkup. Addresses are then rebased on the library folder's file URL and the page is
 * written. GetOutput needs both the definition and the records from Initialize; GetBasicOutput
 * needs only the records and lays them out as a plain table.
 */
#include "dbpages/ez_result.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <mutex>

#include "dbpages/ez_html_document.h"
#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_recordset.h"
#include "dbpages/ezc_object.h"
#include "dbpages/ezdb_sources.h"
#include "spine/page_cipher.h"
#include "startup/project_settings.h"
#include "support/code_page.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/html_text.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

namespace {

constexpr const char* kRepeatId = "ezParentRepeat";
constexpr const char* kBackgroundColour = "#cad7ff";

// Hides the wait window however rendering ends.
struct ProgressGuard {
    UserInterface* ui;
    // The guard is declared right after ShowProgress in GetOutput, so the wait window is hidden on
    // every return and every exception. A null ui does nothing.
    ~ProgressGuard() {
        if (ui) ui->HideProgress();
    }
};

struct MoneyFormat {
    std::string symbol = "$";
    std::string thousands = ",";
    std::string decimal = ".";
};

MoneyFormat ReadLocaleMoneyFormat() {
    MoneyFormat f;
    try {
        // The empty name takes the locale from the environment. An unknown locale makes the
        // constructor throw, which is caught below.
        std::locale user("");
        const auto& punct = std::use_facet<std::moneypunct<char, false>>(user);
        // The separators are taken only together with a symbol, so a locale without a currency
        // symbol, such as the C locale, keeps the whole dollar format.
        if (!punct.curr_symbol().empty()) {
            f.symbol = punct.curr_symbol();
            f.thousands = std::string(1, punct.thousands_sep());
            f.decimal = std::string(1, punct.decimal_point());
        }
    } catch (const std::exception&) {
        // No usable locale: the format's own dollars stay.
    }
    return f;
}

// The user's locale is made once for as long as the variables that choose it stay the same:
// making one reads the locale files, which costs far more than formatting a page of values.
MoneyFormat LocaleMoneyFormat() {
    struct Cached {
        std::string chosenBy;
        MoneyFormat format;
        bool valid = false;
    };
    static std::mutex mutex;
    static Cached cached;
    std::string chosenBy;
    // The key covers every variable that can choose the locale. An unset variable is written as
    // "\x01" so it differs from one set to empty, and each value ends in a null character so
    // neighbouring values cannot run together.
    for (const char* name :
         {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES",
          "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
          "LC_IDENTIFICATION", "LANG", "LOCPATH"}) {
        const char* value = std::getenv(name);
        chosenBy += value ? value : "\x01";
        chosenBy += '\0';
    }
    // The environment is read before the lock is taken. The lock keeps two callers from reading or
    // rebuilding the cache at the same time.
    std::lock_guard lock(mutex);
    if (!cached.valid || cached.chosenBy != chosenBy) {
        cached.format = ReadLocaleMoneyFormat();
        cached.chosenBy = std::move(chosenBy);
        cached.valid = true;
    }
    return cached.format;
}

std::string Attr(const std::string& text) {
    // "&" is escaped first so the entities added afterwards are not escaped again. "'" is escaped
    // because the markup built here quotes attributes with single quotes.
    return ReplaceAll(ReplaceAll(text, "&", "&amp;"), "'", "&#39;");
}

// The pictures' names in the temporary folder may not name another folder.
std::string SafeFileName(const std::string& name) {
    // For example, "a/b\c.gif" becomes "a_b_c.gif".
    return ReplaceAll(ReplaceAll(name, "/", "_"), "\\", "_");
}

std::string ResultsPagePath(const ezcObject& def) {
    return ResolvePublicationPath(
        def.LibraryFolder(), RelativePagePath(def.AssocHTMLRelativePath, def.AssocHTMLFileName));
}

std::string WriteGenerated(const std::string& tempFolder, const std::string& baseName,
                           const std::string& html) {
    std::string name = UniqueTempFileName(tempFolder, baseName, "ezt");
    std::string path = JoinPath(tempFolder, name);
    // A page made for showing, in the temporary folder: it is made again when it is gone.
    WriteDerivedFile(path, html);
    return path;
}

}  // namespace

std::string FileUrlPath(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Each other byte becomes "%" and two upper-case hex digits. This includes each byte of a
        // multi-byte UTF-8 character, so "é" (bytes C3 A9) gives "%C3%A9".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string RelativePagePath(const std::string& relativePath, const std::string& fileName) {
    std::string relative = relativePath;
    while (!relative.empty() && (relative[0] == '\\' || relative[0] == '/')) relative.erase(0, 1);
    return relative.empty() ? fileName : relative + "\\" + fileName;
}

std::string FormatAsCurrency(const std::string& value, bool noComma) {
    std::string trimmed = TrimBlanks(value);
    char* end = nullptr;
    double number = std::strtod(trimmed.c_str(), &end);
    // An empty string, text with anything after the number, infinity and NaN come back exactly as
    // given. Surrounding blanks are allowed, so " 12 " is formatted.
    if (trimmed.empty() || *end != '\0' || !std::isfinite(number)) return value;
    MoneyFormat f = LocaleMoneyFormat();
    // The amount is rounded once to whole cents and the sign is handled apart: -1234.567 gives
    // 123457 cents and the whole part "1234".
    long long cents = std::llround(std::fabs(number) * 100.0);
    std::string whole = std::to_string(cents / 100);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // "1234" gives "1,234" and "1234567" gives "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0 && !noComma) grouped += f.thousands;
        grouped += whole[i];
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%02lld", cents % 100);
    // The minus is kept only when something other than zero remains after rounding. In the default
    // format, -0.001 shows as $0.00 and -1234.567 as -$1,234.57.
    return std::string(number < 0 && cents > 0 ? "-" : "") + f.symbol + grouped + f.decimal +
           fraction;
}

ezResult::ezResult(UserInterface* ui, std::string configFolder, ezdbSources* sources)
    : ui_(ui), configFolder_(std::move(configFolder)), sources_(sources) {}

void ezResult::Initialize(std::shared_ptr<ezcObject> ezcObjectIN,
                          std::shared_ptr<ezRecordset> records) {
    definition_ = std::move(ezcObjectIN);
    records_ = std::move(records);
}

std::string ezResult::GetOutput(long lResultsPerPage, long lFirstResult,
                                const std::string& sMessage) {
    if (!definition_ || !records_) throw Error("There are no results to show.");
    ezcObject& def = *definition_;
    ezRecordset& rs = *records_;
    const long count = rs.RecordCount();
    // Example: with 12 records, 5 per page and lFirstResult 6, records 6 to 10 are shown. With
    // lFirstResult 11, records 11 to 12 are shown, because last is capped at the count.
    const long first = lFirstResult == 0 ? 1 : lFirstResult;
    long last = count;
    if (lResultsPerPage != 0) last = std::min(first + lResultsPerPage - 1, count);

    if (ui_) ui_->ShowProgress("Building Results Page...");
    ProgressGuard guard{ui_};

    const std::string pagePath = ResultsPagePath(def);
    if (!FileExists(pagePath))
        throw Error("The results page " + pagePath + " of " + def.FilePath + " does not exist.");
    ezHtmlDocument doc(PageTextToUtf8(ffgetFileAsString(pagePath)));
    ezHtmlDocument::SetAttribute(doc.Body(), "bgcolor", kBackgroundColour);

    xmlNodePtr repeat = doc.FindById(kRepeatId);
    if (!repeat)
        throw Error("The results page " + pagePath + " has no element with the id \"" +
                    std::string(kRepeatId) + "\".");
    // The template is taken before the element is emptied. Each record gets its own copy, so the
    // ids inside it repeat across records and are looked up only within that record's container.
    const std::string recordTemplate = doc.InnerHTML(repeat);
    doc.RemoveChildren(repeat);

    if (count == 0) {
        xmlAddChild(repeat, xmlNewDocText(doc.Doc(), BAD_CAST "No Results To Display"));
    } else {
        std::string header = sMessage + "Showing results " + std::to_string(first) + " to " +
                             std::to_string(last) + " of " + std::to_string(count);
        xmlNodePtr font = xmlAddChild(repeat, doc.NewElement("FONT"));
        doc.SetInnerHTML(font, "<FONT face='Verdana, Arial' size = 1>" + header + "</FONT>");
        // Every container is built before any value is filled in. Each is a table whose cell has
        // the id "<number>set", such as "7set" for record 7, which the fill loop below looks up.
        for (long i = first; i <= last; ++i) {
            xmlNodePtr table = xmlAddChild(repeat, doc.NewElement("TABLE"));
            xmlNodePtr row = xmlAddChild(table, doc.NewElement("TR"));
            xmlNodePtr cell = xmlAddChild(row, doc.NewElement("TD"));
            ezHtmlDocument::SetAttribute(cell, "id", std::to_string(i) + "set");
            doc.SetInnerHTML(cell, recordTemplate);
        }
        // MoveFirst followed by a relative move of first - 1 lands on record first. The loop stops
        // at the end of the set or once the position passes last.
        rs.MoveFirst();
        rs.Move(first - 1);
        // The containers follow one another in the repeat element, so each search starts at the
        // previous one.
        xmlNodePtr from = repeat->children;
        // Progress is reported as records done out of the records in the window, starting at 0 and
        // ending with the full count after the loop.
        const long records = last - first + 1;
        for (long i = first; !rs.EndOfFile() && rs.AbsolutePosition() <= last; ++i) {
            ReportFetchedRecords(i - first, records);
            const std::string id = std::to_string(i) + "set";
            xmlNodePtr container = nullptr;
            // The header FONT comes first among the children, so the search can start at the
            // repeat element's first child. After a hit it resumes at the next sibling, so the
            // whole walk stays linear.
            for (xmlNodePtr t = from; t && !container; t = t->next) {
                container = ezHtmlDocument::FindById(t, id);
                if (container) from = t->next;
            }
            if (!container)
                throw Error("The results page " + pagePath + " lost the record container \"" + id +
                            "\".");
            for (const auto& cell : def.ResultCells) FillCell(doc, container, *cell, pagePath);
            rs.MoveNext();
        }
        ReportFetchedRecords(records, records);
    }

    // Addresses are URLs: the folder's path is written escaped, so a "#", "&" or "'" in a folder
    // name stays part of the path.
    const std::string libraryUrl = FileUrlPath(def.LibraryFolder());
    // Relative addresses are made absolute against the library folder's file URL, so the page
    // works from the temporary folder it is written to.
    doc.ResolveRelativeAddresses(libraryUrl);
    // The serialiser escapes "|" in addresses; detail links ("filter...ezc|ID") need it as is.
    std::string html = ReplaceAll(doc.Serialize(), "%7C", "|");
    // Links written with the host kRelativeLinkHost become addresses in the library folder.
    html = ReplaceAll(html, std::string("http://") + kRelativeLinkHost, libraryUrl);
    std::string path = WriteGenerated(def.TempFolder(), "full_result", html);
    DebugLog("GetOutput: completed successfully");
    return path;
}

void ezResult::FillCell(ezHtmlDocument& doc, xmlNodePtr container, const ezResultCell& cell,
                        const std::string& pagePath) {
    // The placeholder is looked up only inside this record's container, because every container
    // holds the same ids.
    xmlNodePtr placeholder = ezHtmlDocument::FindById(container, cell.ID);
    if (!placeholder)
        throw Error("The results page " + pagePath + " has no element with the id \"" + cell.ID +
                    "\" for the result cell \"" + cell.ID + "\" of " + definition_->FilePath + ".");
    // A cell bound to no database field is emptied but kept, so the page's layout stays.
    if (cell.AssocEZDBF.empty()) {
        doc.RemoveChildren(placeholder);
        return;
    }
    if (cell.IsImageCell) {
        doc.SetInnerHTML(placeholder, ImageMarkup(cell));
        return;
    }
    const std::string value = cell.GetData(*records_);
    // showText cells test for the exact text "True". True shows IfTrue followed by ", " unless
    // NoComma is set. Otherwise IfFalse is shown, or the placeholder element is removed when
    // IfFalse is empty.
    if (cell.ViewSpecialAction == "showText") {
        if (value == "True") {
            doc.SetDeepestContent(
                placeholder, cell.Prefix + cell.IfTrue + cell.Suffix + (cell.NoComma ? "" : ", "));
        } else if (cell.IfFalse.empty()) {
            doc.SetOuterHTML(placeholder, "");
        } else {
            doc.SetDeepestContent(placeholder, cell.Prefix + cell.IfFalse + cell.Suffix);
        }
        return;
    }
    // A non-empty value, formatted as currency when the cell asks for it, is shown between Prefix
    // and Suffix. An empty value is replaced by the IfResultIsMissing markup when the cell has
    // any.
    if (!value.empty()) {
        std::string shown = cell.FormatAsCurrency ? FormatAsCurrency(value, cell.NoComma) : value;
        doc.SetDeepestContent(placeholder, cell.Prefix + shown + cell.Suffix);
    } else if (!cell.IfResultIsMissing.empty()) {
        doc.SetOuterHTML(placeholder, cell.IfResultIsMissing);
    } else {
        // Otherwise the placeholder is removed and a single blank is put in its place, so the
        // words around it stay apart.
        xmlAddPrevSibling(placeholder, xmlNewDocText(doc.Doc(), BAD_CAST " "));
        doc.SetOuterHTML(placeholder, "");
    }
}

std::string ezResult::ImageMarkup(const ezResultCell& cell) {
    const ezcObject& def = *definition_;
    // The image sets come from the sources given at construction, or from the program's own when
    // none were given.
    ezdbSources& sources = sources_ ? *sources_ : CurrentSources();
    const ezdb* db = sources.Databases().item(def.EZDBid);
    if (!db)
        throw Error(def.FilePath + ": the result cell \"" + cell.ID +
                    "\" shows a picture, but the page names no known database (\"" + def.EZDBid +
                    "\").");
    const ezdbImageSet* set = db->ImageSets.item(cell.ImageSetID);
    if (!set)
        throw Error(def.FilePath + ": the result cell \"" + cell.ID + "\" names the image set \"" +
                    cell.ImageSetID + "\", which the database \"" + def.EZDBid + "\" lacks.");
    const std::string value = cell.GetData(*records_);
    // The stored picture is looked up at db\<set path>\<value><suffix> under the library folder:
    // value 42, suffix ".jpg" and set path "pics" give db\pics\42.jpg.
    std::string relative = EnsureLeadingBackslash(set->relativePath);
    std::string stored;
    try {
        stored = ResolvePublicationPath(def.LibraryFolder(),
                                        "db" + relative + "\\" + value + set->fileSuffix);
    } catch (const Error& e) {
        // A value that leads outside the library names no picture of the publication: this
        // picture is shown as missing, the rest of the page is rendered.
        DebugLog(def.FilePath + ": the picture of the result cell \"" + cell.ID +
                 "\" is refused: " + e.what());
        stored.clear();
    }
    // An empty value, a refused path and a missing file all fall through to the dummy picture or a
    // blank cell.
    if (!value.empty() && !stored.empty() && FileExists(stored)) {
        std::string copy =
            JoinPath(def.TempFolder(), SafeFileName(value + set->fileSuffix + set->ID));
        // Enciphered pictures are deciphered into the copy and plain ones are copied. A failed
        // copy stops the page.
        if (GetPageCipherState(stored) == PageCipherState::Enciphered)
            DecipherCopy(stored, copy);
        else if (!CopyFile(stored, copy, true))
            throw Error("The picture " + stored + " cannot be copied to " + copy + ".");
        return "<IMG src='" + Attr(FileUrlPath(copy)) + "'>";
    }
    if (set->UseDummyImage) {
        // The config folder given at construction wins; without one, the current project's is
        // used.
        std::string config = configFolder_.empty() ? CurrentProject().ConfigFolder : configFolder_;
        return "<IMG src='" + Attr(FileUrlPath(JoinPath(config, "dummy.gif"))) + "'>";
    }
    return "&nbsp;";
}

std::string ezResult::GetBasicOutput() {
    if (!records_) throw Error("There are no results to show.");
    ezRecordset& rs = *records_;
    ezHtmlDocument doc("");
    xmlNodePtr body = doc.Body();
    if (rs.RecordCount() > 0) {
        xmlNodePtr table = doc.NewElement("TABLE");
        ezHtmlDocument::SetAttribute(table, "cellpadding", "5");
        // Each record becomes a row and each column a cell. Values are added as text nodes, so
        // markup characters in them show literally.
        for (rs.MoveFirst(); !rs.EndOfFile(); rs.MoveNext()) {
            xmlNodePtr row = xmlAddChild(table, doc.NewElement("TR"));
            for (int c = 0; c < rs.ColumnCount(); ++c) {
                xmlNodePtr td = xmlAddChild(row, doc.NewElement("TD"));
                xmlNodePtr font = xmlAddChild(td, doc.NewElement("FONT"));
                ezHtmlDocument::SetAttribute(font, "face", "Verdana");
                ezHtmlDocument::SetAttribute(font, "size", "1");
                std::string value = rs.ColumnValue(c);
                xmlAddChild(font, xmlNewDocText(doc.Doc(), BAD_CAST value.c_str()));
            }
        }
        xmlAddChild(body, table);
    } else {
        xmlNodePtr font = xmlAddChild(body, doc.NewElement("FONT"));
        ezHtmlDocument::SetAttribute(font, "face", "Verdana");
        ezHtmlDocument::SetAttribute(font, "size", "2");
        xmlAddChild(font, xmlNewDocText(doc.Doc(), BAD_CAST "No results found\r\n"));
    }
    // Without a page definition, the file goes to the current project's temporary folder.
    std::string temp = definition_ ? definition_->TempFolder() : CurrentProject().TempFolder;
    std::string path = WriteGenerated(temp, "basic_result", doc.InnerHTML(doc.Root()));
    DebugLog("GetBasicOutput: completed successfully");
    return path;
}

}  // namespace folia
