#pragma once
// What the built-in actions ask of the main window and of the dialogs it owns. The window
// implements it; a browser object without one runs only the actions of its own pane.

namespace folia {

class lyWindowCommands {
  public:
    virtual ~lyWindowCommands() = default;
    // Enables the quit timer; the window closes when it fires.
    virtual void StartQuitTimer() = 0;
    // The About window, modeless.
    virtual void ShowAbout() = 0;
    // The standard full-text search dialog, modeless.
    virtual void ShowFullTextSearch() = 0;
    // The toolbar toggles: both rewrite the marker files and start a fresh reader.
    virtual void tsSwitchToolbarPosition() = 0;
    virtual void tsSwitchToolbarHide() = 0;
    // The windows that list the user's notes and bookmarks, modeless.
    virtual void ShowManageNotes() {}
    virtual void ShowManageBookmarks() {}
    // A bookmark was added for the page shown (the window may show the bookmarks).
    virtual void ShowBookmarkAdded() {}
};

// The chooser of a pane's scroll set (frmScrollSet): opens beside the chooser button at the
// given screen position (twips) with the current set pre-selected and returns the set the
// reader picks (0 page, 1 section, 2 search result), or the current one when none is picked.
class lyScrollSetChooser {
  public:
    virtual ~lyScrollSetChooser() = default;
    virtual long zelGetScrollSet(long currentScrollSet, long top, long left) = 0;
    // The screen position (twips) beside the chooser button of the pane with that index.
    virtual void ChooserPosition(int assocBrowserControlIndex, long& top, long& left) = 0;
};

}  // namespace folia
