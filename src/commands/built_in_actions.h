#pragma once
// The built-in action vocabulary: the catalogue of codes and labels, which operation each code
// runs, and whether a code is currently usable. Codes are compared exactly, case-sensitively.

#include <string>
#include <vector>

namespace folia {

struct tsBuiltInAction {
    std::string Code;
    std::string Label;
};

// The catalogue, built once: position 0 holds two empty strings, position 1 is "NONE", and the
// codes follow in their defined order. Nothing looks codes up in it: it is the vocabulary shown to
// publishers.
const std::vector<tsBuiltInAction>& BuiltInActionCatalogue();
bool IsCatalogueCode(const std::string& code);

// The operation DoBuiltInAction runs for a code.
enum class BuiltInOperation {
    Unrecognised,  // no operation: the code is not one the dispatcher knows
    Nothing,       // known and accepted, does nothing ("DO_Stop", "DO_Refresh")
    Quit,          // enable the quit timer
    GoHome,
    ShowFullTextSearch,  // modeless standard full-text search dialog
    ExecWB,              // browser command with ExecWBCommand, option 0
    PrintPreview,
    GoSearch,
    resNext5,
    resPrev5,
    resLast5,
    resFirst5,
    HistoryBack,
    HistoryForward,
    MoveInSpine,  // actionMoveInSpine with MoveDirection
    JumpToLeaf,
    JumpToPage,
    LastResultsPage,  // BuildFullTextResultsPage, then actionGoToEZCpage from the tempfiles
    FullTextPreviousResult,
    FullTextNextResult,
    FindOnPage,  // focus the pane's browser and send Ctrl+F
    ShowAllRecords,
    ChangeToolbarPosition,
    ShowHideToolbar,
    ShowAbout,
    AddBookmark,
    UsgChangeState,  // with UsgState: 2 note placing, 1 highlighting
    ManageNotes,
    ManageBookmarks,
};

struct BuiltInDispatch {
    BuiltInOperation Operation = BuiltInOperation::Unrecognised;
    int ExecWBCommand = 0;      // print 6, page setup 8, copy 12, select all 17
    std::string MoveDirection;  // "next", "prev", "nextPage", "prevPage"
    int UsgState = 0;
};

// The first match of the dispatcher's table. "GO_Home", as the catalogue spells it, is not
// "GO_HOME" and runs nothing.
BuiltInDispatch DispatchBuiltInAction(const std::string& code);

// The debug-log lines written when the operation a built-in action started fails.
std::vector<std::string> BuiltInActionFailureLines(const std::string& code, long number,
                                                   const std::string& description,
                                                   const std::string& source, long lastError);

// Action states.
inline constexpr const char* kActionEnabled = "ENABLED";
inline constexpr const char* kActionDisabled = "DISABLED";
inline constexpr const char* kActionNotVisible = "NOTVISIBLE";

// The result paging and history capabilities of the default browser object.
class tsBrowserCapabilities {
  public:
    virtual ~tsBrowserCapabilities() = default;
    virtual bool resCanDoFirst() const = 0;
    virtual bool resCanDoLast() const = 0;
    virtual bool resCanDoNext() const = 0;
    virtual bool resCanDoPrev() const = 0;
    virtual bool resCanDoAll() const = 0;
    virtual bool HasHistory() const = 0;
    virtual bool HasForwardHistory() const = 0;
};

// What the states read from the rest of the reader at the moment of asking.
class tsActionStateSources {
  public:
    virtual ~tsActionStateSources() = default;
    // nullptr when the frame set has no default browser (every capability then reads false).
    virtual const tsBrowserCapabilities* DefaultBrowser() const = 0;
    virtual long DatabaseSourceCount() const = 0;
    virtual bool FullTextResultsAvailable() const = 0;
    // The search index can be searched: it is loading or has loaded (false when the publication
    // has no spine to search or its index cannot be used).
    virtual bool FullTextIndexUsable() const { return true; }
    // A result with matches lies after (before) the one shown last.
    virtual bool FullTextNextResultExists() const { return FullTextResultsAvailable(); }
    virtual bool FullTextPreviousResultExists() const { return FullTextResultsAvailable(); }
};

// True for the codes that work on the publication's databases (searching them, paging and
// tagging their records).
bool IsDatabaseCommand(const std::string& code);

// GetBuiltInActionState with the cached full-text availability: the config folder is looked at
// for spine files once, on the first question about "SHOW_SearchFullTextStandard".
class tsBuiltInActionStates {
  public:
    tsBuiltInActionStates(std::string configFolder, std::string searchPage);

    std::string GetBuiltInActionState(const std::string& code, const tsActionStateSources& sources);
    const std::string& CachedFullTextAvailability() const { return fullTextCache_; }

  private:
    std::string configFolder_;
    std::string searchPage_;
    std::string fullTextCache_;
};

}  // namespace folia
