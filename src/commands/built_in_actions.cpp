/*
 * Maps built-in action codes to three things: catalogue labels, the operation each code runs, and
 * an enabled, disabled or hidden state. The catalogue and the dispatch table are separate static
 * tables, each built on first use. A code can be in one and not the other, because dispatch reads
 * only DispatchTable and IsCatalogueCode reads only the catalogue. tsBuiltInActionStates asks a
 * tsActionStateSources object for the reader's conditions on each call. The only answer it keeps
 * between calls is whether the config folder holds any .ezs files.
 */
#include "commands/built_in_actions.h"

#include <unordered_map>
#include <unordered_set>

#include "support/files.h"

namespace folia {

namespace {

// Builds the catalogue from a fixed two-column table of code and label.
std::vector<tsBuiltInAction> MakeCatalogue() {
    static const char* const kEntries[][2] = {
        {"NONE", "NONE"},
        {"DO_QUIT", "Quit Application"},
        {"DO_COPY", "Copy selection to Clipboard"},
        {"DO_SelectAll", "Select All"},
        {"DO_Stop", "Stop / Cancel"},
        {"DO_Refresh", "Refresh"},
        {"DO_TOC_ExpandBranch", "Expand Branch (TOC)"},
        {"DO_TOC_CollapseBranch", "Collapse Branch (TOC)"},
        {"DO_TOC_ExpandAll", "Expand All (TOC)"},
        {"DO_AddMarkerPen", "Add Marker Pen / Highlighter"},
        {"DO_RemoveMarkerPen", "Remove Marker Pen / Highlighter"},
        {"DO_TagRecord", "Tag Current Record"},
        {"DO_ClearTags", "Clear All Tags"},
        {"DO_IMGVIEW_ZoomIn", "Zoom In (Image Viewer)"},
        {"DO_IMGVIEW_ZoomOut", "Zoom Out (Image Viewer)"},
        {"DO_ChangeToolbarPosition", "Change the position of the toolbar"},
        {"DO_ShowHideToolbar", "Show or Hide the Toolbar"},
        {"DO_Add_Note", "Add a Note"},
        {"DO_Add_Bookmark", "Add a Bookmark"},
        {"DO_Add_Highlight", "Add a Highlight"},
        {"DO_Manage_Notes", "Manage Notes"},
        {"DO_Manage_Bookmarks", "Manage Bookmarks"},
        {"GO_NextSearchResult", "Goto next Search Result (Database)"},
        {"GO_PreviousSearchResult", "Goto previous Search Result (Database)"},
        {"GO_LastSearchResult", "Goto Last Search Result (Database)"},
        {"GO_FirstSearchResult", "Goto First Search Result (Database)"},
        {"GO_LastResultsPage", "Goto the last results page"},
        {"GO_AllRecords", "Show all records"},
        {"GO_HistoryBack", "Go Back"},
        {"GO_HistoryForward", "Go Forward"},
        {"GO_SPINE_Next", "Goto Next Leaf in Spine"},
        {"GO_SPINE_Previous", "Goto Previous Leaf in Spine"},
        {"GO_SPINE_NextPage", "Goto to the first leaf of the next page"},
        {"GO_SPINE_PreviousPage", "Goto to the first leaf of the previous page"},
        {"GO_SPINE_JumpToLeaf", "Show UI for jump to section(leaf)"},
        {"GO_SPINE_JumpToPage", "Show UI for jump to page"},
        {"GO_FullText_PrevResult", "Goto to the previous full-text search result"},
        {"GO_FullText_NextResult", "Goto to the next full-text search result"},
        {"GO_Home", "Goto Home Page"},
        {"SHOW_SearchDatabase", "Show Database Search Screen"},
        {"SHOW_SearchFullTextStandard", "Show Standard Full Text Search Dialog"},
        {"SHOW_SearchDefault", "Show Default Search Page"},
        {"SHOW_IE_PageSetup", "Show IE Page Setup"},
        {"SHOW_IE_Print", "Show IE Print Dialog"},
        {"SHOW_IE_PrintPreview", "Show IE Print Preview (IE 5.5 only)"},
        {"SHOW_IE_Find", "Search on Page (IE)"},
        {"SHOW_Export", "Show Export Dialog"},
        {"SHOW_Toolbar", "Show/Hide Toolbar"},
        {"SHOW_Bookmarks", "Show Bookmarks"},
        {"SHOW_History", "Show History"},
        {"SHOW_TOC", "Show TOC"},
        {"SHOW_TextSize", "Show Text Size Options"},
        {"SHOW_OrganiseBookmarks", "Organise Bookmarks"},
        {"SHOW_Options", "Show Options Dialog"},
        {"SHOW_HelpContents", "Show Help Index/Contents"},
        {"SHOW_About", "Show About"},
    };
    std::vector<tsBuiltInAction> catalogue(1);  // position 0: two empty strings
    // Rows are copied in table order with no check for repeated codes.
    for (const auto& entry : kEntries) catalogue.push_back({entry[0], entry[1]});
    return catalogue;
}

using Op = BuiltInOperation;

// Shorthand for the table rows: arguments left out keep the defaults, so D(Op::MoveInSpine, 0,
// "next") sets only Operation and MoveDirection and leaves ExecWBCommand and UsgState at 0.
BuiltInDispatch D(Op op, int execWB = 0, const char* direction = "", int usgState = 0) {
    BuiltInDispatch d;
    d.Operation = op;
    d.ExecWBCommand = execWB;
    d.MoveDirection = direction;
    d.UsgState = usgState;
    return d;
}

// A function-local static, so the table is built once on the first call. Keys are exact codes.
// Catalogue codes that have no row here, such as "DO_TagRecord" or "SHOW_Export", dispatch as
// Unrecognised.
const std::unordered_map<std::string, BuiltInDispatch>& DispatchTable() {
    static const std::unordered_map<std::string, BuiltInDispatch> table = {
        {"DO_QUIT", D(Op::Quit)},
        {"GO_HOME", D(Op::GoHome)},
        {"SHOW_SearchFullTextStandard", D(Op::ShowFullTextSearch)},
        {"SHOW_IE_PageSetup", D(Op::ExecWB, 8)},
        {"SHOW_IE_Print", D(Op::ExecWB, 6)},
        {"SHOW_IE_PrintPreview", D(Op::PrintPreview)},
        {"DO_COPY", D(Op::ExecWB, 12)},
        {"DO_SelectAll", D(Op::ExecWB, 17)},
        {"SHOW_SearchDatabase", D(Op::GoSearch)},
        {"SHOW_SearchDefault", D(Op::GoSearch)},
        {"GO_NextSearchResult", D(Op::resNext5)},
        {"GO_PreviousSearchResult", D(Op::resPrev5)},
        {"GO_LastSearchResult", D(Op::resLast5)},
        {"GO_FirstSearchResult", D(Op::resFirst5)},
        {"GO_HistoryBack", D(Op::HistoryBack)},
        {"GO_HistoryForward", D(Op::HistoryForward)},
        {"GO_SPINE_Next", D(Op::MoveInSpine, 0, "next")},
        {"GO_SPINE_Previous", D(Op::MoveInSpine, 0, "prev")},
        {"GO_SPINE_NextPage", D(Op::MoveInSpine, 0, "nextPage")},
        {"GO_SPINE_PreviousPage", D(Op::MoveInSpine, 0, "prevPage")},
        {"GO_SPINE_JumpToLeaf", D(Op::JumpToLeaf)},
        {"GO_SPINE_JumpToPage", D(Op::JumpToPage)},
        {"GO_LastResultsPage", D(Op::LastResultsPage)},
        {"GO_FullText_PrevResult", D(Op::FullTextPreviousResult)},
        {"GO_FullText_NextResult", D(Op::FullTextNextResult)},
        {"SHOW_IE_Find", D(Op::FindOnPage)},
        {"DO_Stop", D(Op::Nothing)},
        {"DO_Refresh", D(Op::Nothing)},
        {"GO_AllRecords", D(Op::ShowAllRecords)},
        {"DO_ChangeToolbarPosition", D(Op::ChangeToolbarPosition)},
        {"DO_ShowHideToolbar", D(Op::ShowHideToolbar)},
        {"SHOW_About", D(Op::ShowAbout)},
        {"DO_Add_Bookmark", D(Op::AddBookmark)},
        {"DO_Add_Note", D(Op::UsgChangeState, 0, "", 2)},
        {"DO_Add_Highlight", D(Op::UsgChangeState, 0, "", 1)},
        {"DO_Manage_Bookmarks", D(Op::ManageBookmarks)},
        {"DO_Manage_Notes", D(Op::ManageNotes)},
    };
    return table;
}

}  // namespace

// A static local, so the catalogue is built once and the returned reference stays valid for the
// rest of the program.
const std::vector<tsBuiltInAction>& BuiltInActionCatalogue() {
    static const std::vector<tsBuiltInAction> catalogue = MakeCatalogue();
    return catalogue;
}

bool IsCatalogueCode(const std::string& code) {
    // The set is built once from the catalogue and skips the empty code at position 0. As a result
    // the empty string is not a catalogue code, while "NONE" is.
    static const std::unordered_set<std::string> codes = [] {
        std::unordered_set<std::string> set;
        for (const auto& entry : BuiltInActionCatalogue())
            if (!entry.Code.empty()) set.insert(entry.Code);
        return set;
    }();
    return codes.count(code) != 0;
}

BuiltInDispatch DispatchBuiltInAction(const std::string& code) {
    const auto& table = DispatchTable();
    auto it = table.find(code);
    // A code with no row gets a default BuiltInDispatch: Unrecognised, ExecWBCommand 0, empty
    // MoveDirection and UsgState 0. The row is returned by value, so callers cannot change the
    // table.
    return it == table.end() ? BuiltInDispatch{} : it->second;
}

std::vector<std::string> BuiltInActionFailureLines(const std::string& code, long number,
                                                   const std::string& description,
                                                   const std::string& source, long lastError) {
    // Five lines: a heading naming the code, then number, description, source and last error. The
    // labels are padded with spaces so the values line up.
    return {"An error occoured whilst performing the " + code + " built-in action.",
            "Number:      " + std::to_string(number), "Description: " + description,
            "Source:      " + source, "lastDLLerr:  " + std::to_string(lastError)};
}

// A linear scan over seven exact codes; GetBuiltInActionState runs it once per question.
bool IsDatabaseCommand(const std::string& code) {
    static const char* const kCodes[] = {"SHOW_SearchDatabase", "DO_TagRecord",
                                         "GO_NextSearchResult", "GO_PreviousSearchResult",
                                         "GO_LastSearchResult", "GO_FirstSearchResult",
                                         "GO_AllRecords"};
    for (const char* c : kCodes)
        if (code == c) return true;
    return false;
}

// The full-text cache starts empty, which GetBuiltInActionState reads as not yet checked.
tsBuiltInActionStates::tsBuiltInActionStates(std::string configFolder, std::string searchPage)
    : configFolder_(std::move(configFolder)), searchPage_(std::move(searchPage)) {}

std::string tsBuiltInActionStates::GetBuiltInActionState(const std::string& code,
                                                         const tsActionStateSources& sources) {
    // Reads one capability of the default browser through a member-function pointer. The &&
    // short-circuits, so with no default browser the query is not called and the answer is
    // Disabled. For example, GO_HistoryBack with DefaultBrowser() returning nullptr gives
    // "DISABLED".
    auto capability = [&](bool (tsBrowserCapabilities::*query)() const) -> std::string {
        const tsBrowserCapabilities* browser = sources.DefaultBrowser();
        return browser && (browser->*query)() ? kActionEnabled : kActionDisabled;
    };
    if (code == "SHOW_SearchFullTextStandard") {
        // The folder scan runs only while the cache is empty. Its result, Enabled or NotVisible,
        // is a non-empty constant, so every later call reuses it even if .ezs files are added or
        // removed afterwards.
        if (fullTextCache_.empty()) {
            fullTextCache_ = CountFilesWithExtension(configFolder_, "ezs") > 0 ? kActionEnabled
                                                                               : kActionNotVisible;
        }
        // Index usability is checked on every call and is not cached. A folder with spine files
        // but an unusable index gives Disabled now and can give Enabled later, while the cache
        // stays Enabled.
        if (fullTextCache_ == kActionEnabled && !sources.FullTextIndexUsable())
            return kActionDisabled;
        return fullTextCache_;
    }
    // Without a database the database commands can do nothing: they are disabled, wherever
    // the publication put them.
    if (IsDatabaseCommand(code) && sources.DatabaseSourceCount() <= 0) return kActionDisabled;
    // Reached only when at least one database source exists, because the check above returns first
    // otherwise.
    if (code == "SHOW_SearchDatabase") return kActionEnabled;
    // Hidden rather than disabled when no default search page was given.
    if (code == "SHOW_SearchDefault")
        return searchPage_.empty() ? kActionNotVisible : kActionEnabled;
    // The four result-paging codes are database commands, so the browser is asked only once a
    // database source exists.
    if (code == "GO_NextSearchResult") return capability(&tsBrowserCapabilities::resCanDoNext);
    if (code == "GO_PreviousSearchResult") return capability(&tsBrowserCapabilities::resCanDoPrev);
    if (code == "GO_LastSearchResult") return capability(&tsBrowserCapabilities::resCanDoLast);
    if (code == "GO_FirstSearchResult") return capability(&tsBrowserCapabilities::resCanDoFirst);
    // The history moves are not database commands and depend only on the browser.
    if (code == "GO_HistoryBack") return capability(&tsBrowserCapabilities::HasHistory);
    if (code == "GO_HistoryForward") return capability(&tsBrowserCapabilities::HasForwardHistory);
    if (code == "GO_AllRecords") return capability(&tsBrowserCapabilities::resCanDoAll);
    // The full-text moves are offered only when they lead somewhere.
    if (code == "GO_LastResultsPage")
        return sources.FullTextResultsAvailable() ? kActionEnabled : kActionDisabled;
    // Both conditions must hold. The default FullTextPreviousResultExists just repeats
    // FullTextResultsAvailable, so a source that does not override it enables this move whenever
    // results exist; the same holds for the next-result move below.
    if (code == "GO_FullText_PrevResult")
        return sources.FullTextResultsAvailable() && sources.FullTextPreviousResultExists()
                   ? kActionEnabled
                   : kActionDisabled;
    if (code == "GO_FullText_NextResult")
        return sources.FullTextResultsAvailable() && sources.FullTextNextResultExists()
                   ? kActionEnabled
                   : kActionDisabled;
    // "DO_QUIT", "GO_HOME", the print and copy commands, the spine moves, "SHOW_IE_Find",
    // "DO_Stop", "DO_Refresh" and every other code.
    return kActionEnabled;
}

}  // namespace folia
