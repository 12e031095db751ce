// The browser object showing pages and leaves: page definitions, leaves with their terms marked,
// jumps and steps through the reading order.
#include "browse/ly_browser_object.h"

#include <algorithm>

#include "browse/address_parts.h"
#include "browse/ezc_page_definitions.h"
#include "browse/ly_full_text_host.h"
#include "browse/ly_reading_order.h"
#include "dbpages/ez_result_paging.h"
#include "search/full_text_result_navigation.h"
#include "search/full_text_search.h"
#include "search/live_page_marking.h"
#include "search/term_highlighter.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

// ---------------------------------------------------------------------------------------------
// Pages and leaves

void lyBrowserObject::actionGoToEZCpage(const std::string& sEZCfileSpec, bool bOpenFromTempfiles) {
    // An empty spec does nothing and says nothing.
    if (sEZCfileSpec.empty()) return;
    std::string page;
    try {
        // A missing definition (null) and any Error from opening or resolving end here with a
        // message, before the results state or the pane is touched.
        auto def = definitions_->Open(sEZCfileSpec);
        if (!def) {
            Tell("The page definition " + sEZCfileSpec + " does not exist.");
            return;
        }
        // Opened from temporary files, the page is looked for in the project's temporary folder
        // (under the definition's associated relative path, if any) rather than at the
        // definition's actual page.
        if (bOpenFromTempfiles) {
            std::string relative = def->AssocHTMLRelativePath();
            std::string folder = CurrentProject().TempFolder;
            if (!relative.empty()) folder = ResolvePublicationPath(folder, relative);
            page = JoinPath(folder, def->AssocHTMLFileName());
        } else {
            page = def->ActualAssocPage();
        }
    } catch (const Error& e) {
        Tell(e.what());
        return;
    }
    // ignoreNextNav_ lets the standard before-navigate step pass this navigation without examining
    // links.
    SetResultsActive(false);
    ignoreNextNav_ = true;
    NavigatePane(page);
}

// The leaf still becomes current, so jumps and reading-order steps start from it, but the tree is
// synchronised with shownLeaf_, the leaf whose page really is in the pane.
void lyBrowserObject::LeafNotShown(const ezLeafPtr& leaf, const std::string& message) {
    currentLeaf_ = leaf;
    if (hooks_.synchroniseTree) hooks_.synchroniseTree(*this, shownLeaf_);
    Tell(message);
}

void lyBrowserObject::actionGoToThisLeaf(const ezLeafPtr& leaf, bool highlight) {
    ShowLeaf(leaf, highlight, std::string());
}

void lyBrowserObject::ShowLeaf(const ezLeafPtr& leaf, bool highlight, const std::string& anchor) {
    if (!leaf) return;
    const ProjectSettings& project = CurrentProject();
    std::string file;
    std::string page;
    try {
        std::string relative = leaf->RelativeRoot();
        // The root and page name are joined with a backslash, e.g. root "vol1" and page "a.ezc"
        // resolve "vol1\a.ezc" under the library folder.
        if (!relative.empty()) relative += "\\";
        file = ResolvePublicationPath(project.LibraryFolder, relative + leaf->PageName());
        auto def = definitions_->Open(file);
        if (!def) {
            LeafNotShown(leaf, "The page definition " + file + " of the leaf \"" + leaf->Name() +
                                   "\" does not exist.");
            return;
        }
        page = def->ActualAssocPage();
    } catch (const Error& e) {
        LeafNotShown(leaf, e.what());
        return;
    }
    if (!FileExists(page)) {
        LeafNotShown(leaf,
                     "The page " + page + " of the leaf \"" + leaf->Name() + "\" does not exist.");
        return;
    }
    // With an encrypted spine the terms are written into the page file itself (MarkTermsInCopy
    // only does this inside the temporary folder); otherwise markLivePage_ leaves the marking to
    // NavigateComplete once this leaf's page has loaded.
    bool enciphered = spine_ && spine_->Encrypted();
    if (highlight && enciphered) MarkTermsInCopy(page);
    markLivePage_ = highlight && !enciphered;
    // A fragment is the element to show; the engine brings it into view itself.
    pendingElement_ = anchor.find('#') == std::string::npos ? leaf->PageElementID() : "";
    // leafLoadMarker_, set after the navigation, tells the standard before-navigate step to keep
    // the page name, folder, relative root and version noted here.
    NoteLeafPage(leaf, file, page);
    ignoreNextNav_ = true;
    NavigatePane(page + anchor);
    // The leaf's id is recorded with the current spine name, so a history step can reload that
    // spine and find the leaf by id.
    RecordHistory(leaf->ID(), "LEAF", anchor);
    leafLoadMarker_ = true;
}

void lyBrowserObject::NoteLeafPage(const ezLeafPtr& leaf, const std::string& file,
                                   const std::string& page) {
    currentLeaf_ = leaf;
    leafPage_ = page;
    currentPageName_ = leaf->PageName();
    currentPageFolder_ = FolderOf(file);
    currentRelativeRoot_ = leaf->RelativeRoot();
    // The version is the page file's modification time, or an empty usgDateTime when it cannot be
    // read.
    FileTime pageTime{};
    currentPageVersion_ =
        FileDateModified(page, pageTime) ? usgDateTime::FromFileTime(pageTime) : usgDateTime{};
}

void lyBrowserObject::actionGoToSpineLeaf(const lyLinkElement& link) {
    // ActionData names the spine file and ActionData2 the leaf reference; another spine is loaded
    // first, and a failed load ends the action because spiSetupCurrent has already told the
    // reader.
    if (!spine_ || spine_->FileName() != link.ActionData) {
        if (!spiSetupCurrent(link.ActionData)) return;
    }
    const std::string& target = link.ActionData2;
    ezLeafPtr leaf = LeafByReference(target);
    if (!leaf) {
        DebugLog("Leaf link " + link.ID + " finds no leaf " + target + " in " + link.ActionData);
        return;
    }
    actionGoToThisLeaf(leaf, false);
}

ezLeafPtr lyBrowserObject::LeafByReference(const std::string& reference) const {
    if (!spine_) return nullptr;
    // With "-%-" the characters after the first three are parsed as a leaf id, e.g. "-%-42" gives
    // id 42; any other reference is a key with its blanks trimmed.
    if (reference.find("-%-") != std::string::npos) {
        auto id = ParseLong(reference.size() > 3 ? reference.substr(3) : std::string());
        return id ? spine_->AllLeaves().ItemByID(*id) : nullptr;
    }
    return spine_->LeafByKey(TrimBlanks(reference));
}

void lyBrowserObject::actionLoadSpineAndLeaf(const std::string& spineFileName,
                                             const std::string& key) {
    // The named spine is never loaded here: the leaf is shown only when the name resolves to the
    // spine already loaded.
    if (!spine_ || spine_->FilePath().empty()) return;
    // Names stored on Windows may differ from the file in backslashes and letter case; both sides
    // are resolved the same way, so a name of another folder is another spine.
    std::string path;
    try {
        path = ResolvePublicationPath(CurrentProject().LibraryFolder, spineFileName);
    } catch (const Error& e) {
        DebugLog(e.what());
        return;
    }
    if (FindCaseInsensitive(path) != FindCaseInsensitive(spine_->FilePath())) return;
    ezLeafPtr leaf = spine_->LeafByKey(key);
    if (!leaf) {
        DebugLog("The spine " + spineFileName + " has no leaf with the key " + key);
        return;
    }
    actionGoToThisLeaf(leaf, false);
}

void lyBrowserObject::MarkTermsInCopy(const std::string& page) {
    // Only a deciphered copy in the temporary folder is ever rewritten, never the publication.
    const std::string& temp = CurrentProject().TempFolder;
    // With no temporary folder configured, terms are never marked in a copy.
    if (temp.empty() || !IsInsideFolder(temp, page)) {
        DebugLog("The page " + page + " is not a deciphered copy, so its terms are not marked");
        return;
    }
    // The terms and matching options are those of the last full-text search.
    const TermMarking marking = LastSearchMarking(FullTextSearchComponent());
    try {
        HighlightFileTerms(page, marking.searchText, marking.ignoreCase, marking.matchMode);
    } catch (const Error& e) {
        // The page is still shown, only without its terms marked.
        DebugLog(e.what());
    }
}

std::string lyBrowserObject::CurrentSpineFileName() const {
    return spine_ ? spine_->FileName() : std::string();
}

bool lyBrowserObject::ShowResultLeaf(const std::string& leafReference) {
    ezLeafPtr leaf = LeafByReference(leafReference);
    if (!leaf) return false;
    actionGoToThisLeaf(leaf, true);
    return true;
}

FullTextResultHost& lyBrowserObject::FullTextHost() {
    return *fullTextHost_;
}

long lyBrowserObject::LastResultIndex() const {
    return fullTextHost_->lLastResultIndex;
}

void lyBrowserObject::actionJumpToLeaf() {
    if (!jumpDialog_ || !spine_) return;
    // The pointer is normal while the dialog waits, busy during the lookup, and normal again on
    // every path after it.
    ui_.SetBusyPointer(false);
    std::string text = jumpDialog_->zelShow(
        "Jump to section", "Section Name:", currentLeaf_ ? currentLeaf_->key() : std::string());
    // An empty answer, whether cancelled or blank, does nothing.
    if (text.empty()) return;
    ui_.SetBusyPointer(true);
    ezLeafPtr leaf = spine_->LeafByKey(text);
    if (!leaf) {
        ui_.SetBusyPointer(false);
        ui_.ShowMessage("Section Not Found", CurrentProject().Name);
        return;
    }
    actionGoToThisLeaf(leaf, false);
    ui_.SetBusyPointer(false);
}

void lyBrowserObject::actionJumpToPage() {
    if (!jumpDialog_ || !spine_) return;
    std::string defaultText;
    if (currentLeaf_) {
        const std::string& page = currentLeaf_->PageName();
        // The suggestion is the page name up to its first dot, e.g. "ch03.htm" gives "ch03"; a
        // name without a dot is used whole.
        defaultText = page.substr(0, page.find('.'));
    }
    std::string text = jumpDialog_->zelShow("Jump to page", "Page Name:", defaultText);
    if (text.empty()) return;
    ui_.ShowProgress("Searching For Page...");
    ezLeafPtr found;
    // The first leaf in the spine's order whose page name contains the text wins,
    // case-sensitively, e.g. "ch3" matches "ch3.htm" or "ch30.htm", whichever comes first.
    spine_->ForEachLeaf([&](const ezLeafPtr& leaf) {
        if (!found && leaf->PageName().find(text) != std::string::npos) found = leaf;
    });
    ui_.HideProgress();
    if (!found) {
        ui_.ShowMessage("Could not find page", CurrentProject().Name);
        return;
    }
    actionGoToThisLeaf(found, false);
}

void lyBrowserObject::actionMoveInSpine(const std::string& direction) {
    // A spine without a name, no current leaf or an unknown direction does nothing.
    if (!spine_ || spine_->Name().empty() || !currentLeaf_) return;
    if (direction != "next" && direction != "prev" && direction != "nextPage" &&
        direction != "prevPage") {
        return;
    }
    // The order is a shared cache built from the current spine on the first step;
    // ForgetReadingOrderOf clears it when that spine is replaced or destroyed. A step with no
    // target does nothing.
    lyReadingOrder& order = ReadingOrderCache();
    if (!order.Built()) order.Build(*spine_);
    ezLeafPtr target = order.Step(currentLeaf_->NumericID(), currentLeaf_->PageName(), direction);
    if (target) actionGoToThisLeaf(target, false);
}

void lyBrowserObject::LoadPage(const std::string& path) {
    if (mode_ == lyBrowserMode::PlugIn && pageList_) {
        // A library page is a navigation like any other: the component decides.
        try {
            // In plug-in mode nothing is recorded here; the component's decision is handled by
            // PlugInDecide.
            PlugInDecide(ResolvePublicationPath(CurrentProject().LibraryFolder, path));
        } catch (const Error& e) {
            Tell(e.what());
        }
        return;
    }
    try {
        std::string file = ResolvePublicationPath(CurrentProject().LibraryFolder, path);
        auto def = definitions_->Open(file);
        if (!def) {
            Tell("The page definition " + file + " does not exist.");
            return;
        }
        std::string page = def->ActualAssocPage();
        // Kept as the current definition, so links on the loaded page are matched against it.
        currentPageDef_ = std::move(def);
        ignoreNextNav_ = true;
        NavigatePane(page);
    } catch (const Error& e) {
        Tell(e.what());
        return;
    }
    // History and results state change only after a successful navigation; every failure returns
    // before this.
    RecordHistory(path, "LIBPAGE");
    SetResultsActive(false);
}

void lyBrowserObject::GoHome() {
    if (mode_ == lyBrowserMode::PlugIn && pageList_) {
        PlugInStartOver();
        return;
    }
    const ProjectSettings& project = CurrentProject();
    // A start page that is a spine file shows the spine's default leaf.
    if (EndsWith(project.StartupFile, "ezs")) {
        // The spine is loaded only when a different one is current; spinePageFlag_ makes
        // NavigateComplete read the definition beside the loaded page.
        if (!spine_ || spine_->FileName() != project.StartupFile) {
            if (!spiSetupCurrent(project.StartupFile)) return;
        }
        try {
            actionGoToThisLeaf(spine_->DefaultLeaf(), false);
        } catch (const Error& e) {
            Tell(e.what());
        }
        spinePageFlag_ = true;
        SetResultsActive(false);
        return;
    }
    // The current definition is emptied before going to the start page's definition, joined to the
    // library folder as it stands.
    currentPageDef_ = definitions_->Empty();
    actionGoToEZCpage(JoinPath(project.LibraryFolder, project.StartupFile), false);
    SetResultsActive(false);
}

void lyBrowserObject::GoSearch() {
    const ProjectSettings& project = CurrentProject();
    // Without a configured search page nothing happens.
    if (project.SearchPage.empty()) return;
    currentPageDef_ = definitions_->Empty();
    actionGoToEZCpage(JoinPath(project.LibraryFolder, project.SearchPage), false);
    SetResultsActive(false);
}

}  // namespace folia
