// The browser object's annotations in the page it shows: the annotation mode, note markers,
// notes, highlights and bookmarks of the user signature.
#include <cmath>

#include "annotations/usg_page_text.h"
#include "annotations/usg_reanchor.h"
#include "annotations/usg_text.h"
#include "annotations/usg_usr_sig.h"
#include "browse/ly_browser_object.h"
#include "spine/ez_branch.h"
#include "spine/ez_spine.h"
#include "spine/page_cipher.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"

namespace folia {

namespace {

// Passed to every Add call made here for notes, highlights and bookmarks.
constexpr const char* kAllUsers = "all";
// Passed to DrawNoteMarkers as the BODY's left margin, in pixels, whenever notes are drawn.
constexpr long kNoteMargin = 50;

// GetNoteID's view of the page.
class PageOffsets : public usgPageDocument {
  public:
    // Holds only a reference to the page, so it must not outlive it; NoteThis uses it only within
    // one call.
    explicit PageOffsets(lyAnnotationPage& page) : page_(page) {}
    std::optional<long> OffsetTop(int32_t sourceIndex) const override {
        return page_.OffsetTop(sourceIndex);
    }

  private:
    lyAnnotationPage& page_;
};

// The names of the branches down to the leaf, outermost first; false when it is not below.
bool BranchPath(const ezBranch& branch, const ezLeaf* leaf, std::vector<std::string>& path) {
    // The branch's name is pushed before its leaves and children are searched and popped when
    // neither holds the leaf. On success, path is exactly the chain from here down: a leaf under
    // A, then B, gives {A, B}. Leaves are matched by pointer, not by name.
    path.push_back(branch.Name());
    for (const auto& l : branch.Leaves())
        if (l.get() == leaf) return true;
    for (const auto& child : branch.ChildBranches())
        if (BranchPath(*child, leaf, path)) return true;
    path.pop_back();
    return false;
}

}  // namespace

// With no leaf shown, the place is empty. The spine's top branches are tried in order, stopping at
// the first that holds the leaf; a failed try leaves Branches unchanged because BranchPath pops
// what it pushed.
usgPagePlace lyBrowserObject::ShownPagePlace() const {
    usgPagePlace place;
    if (!shownLeaf_) return place;
    place.Title = shownLeaf_->Name();
    place.LeafKey = shownLeaf_->key();
    if (spine_) {
        for (const auto& branch : spine_->Branches())
            if (BranchPath(*branch, shownLeaf_.get(), place.Branches)) break;
    }
    return place;
}

// Gives the page file's bytes only when the file exists, is not ciphered and reads to the same
// text runs as the live page. In every other case it gives an empty string, which callers read as
// "no usable bytes".
std::string lyBrowserObject::AgreeingPageBytes(const std::vector<lyTextRun>& liveRuns) {
    if (leafPage_.empty() || !FileExists(leafPage_) ||
        GetPageCipherState(leafPage_) != PageCipherState::Plain)
        return {};
    std::string bytes = ffgetFileAsString(leafPage_);
    if (!SameTextRuns(ReadPageText(bytes).runs, liveRuns)) {
        DebugLog("The page " + leafPage_ +
                 " is shown with other text than its file gives; its annotations are not placed "
                 "again here");
        return {};
    }
    return bytes;
}

// A record of an older page version is not drawn until SettleShownPageAnnotations has moved it to
// the current version.
bool lyBrowserObject::Drawable(const usgAnchor& a) const {
    return !a.Orphaned && a.PageVersion == currentPageVersion_;
}

// Re-anchors those records of the shown page that are not orphaned and that carry either another
// page version or no quote. It first checks whether any such record exists, so the live text and
// the page file are read only when needed.
void lyBrowserObject::SettleShownPageAnnotations() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || !annotationPage_ || currentPageName_.empty()) return;
    auto unsettled = [this](const usgAnchor& a) {
        return !a.Orphaned && (a.PageVersion != currentPageVersion_ || a.Quote.Exact.empty());
    };
    bool any = false;
    for (const auto& n : signature->Notes().FilteredNotes(currentPageName_, currentRelativeRoot_))
        any = any || unsettled(n);
    for (const auto& h :
         signature->Highlights().FilteredHighlights(currentPageName_, currentRelativeRoot_))
        any = any || unsettled(h);
    // Bookmarks have no filter of their own, so page and root are compared here in stored form.
    for (const auto& b : signature->Bookmarks())
        any = any || (b.PageRef == usgStoreText(currentPageName_) &&
                      b.PageRelRoot == usgStoreText(currentRelativeRoot_) && unsettled(b));
    if (!any) return;
    std::optional<lyPageText> live = annotationPage_->PageText();
    if (!live) return;
    std::string bytes = AgreeingPageBytes(live->runs);
    if (bytes.empty()) return;
    // A one-page publication holding only the shown page; its bytes are always the ones already
    // read.
    usgPublicationPages page(
        {usgPage{currentPageName_, currentRelativeRoot_, currentPageVersion_, ShownPagePlace()}},
        [&bytes](const usgPage&) { return bytes; });
    const usgSnapshot before = TakeSnapshot(*signature);
    // Records of other pages are looked at only through their own page: none is taken here.
    auto settle = [&](const char* kind, usgAnchor& a, usgHighlight* h) {
        if (a.PageRef == usgStoreText(currentPageName_) &&
            a.PageRelRoot == usgStoreText(currentRelativeRoot_) && unsettled(a))
            ReanchorRecord(kind, a, h, page, true);
    };
    for (auto& n : signature->Notes()) settle("note", n, nullptr);
    for (auto& h : signature->Highlights()) settle("highlight", h, &h);
    for (auto& b : signature->Bookmarks()) settle("bookmark", b, nullptr);
    // Comparing snapshots means the hook fires only when re-anchoring actually changed a record.
    if (TakeSnapshot(*signature) != before) AnnotationsChanged();
}

std::string lyBrowserObject::NoteImagePath() {
    return JoinPath(CurrentProject().ConfigFolder, "note.gif");
}

void lyBrowserObject::AnnotationsChanged() {
    if (hooks_.annotationsChanged) hooks_.annotationsChanged();
}

void lyBrowserObject::UsgChangeState(int32_t mode) {
    // Asking for the mode already set turns it off: UsgChangeState(2) twice leaves mode 0. The
    // hook hears the new mode even without a page. Modes 1 to 3 set a crosshair, and other nonzero
    // modes leave the cursor as it is.
    if (mode == annotationMode_) mode = 0;
    annotationMode_ = mode;
    if (hooks_.annotationModeChanged) hooks_.annotationModeChanged(mode);
    if (!annotationPage_) return;
    if (mode == 0) {
        annotationPage_->SetBodyCursor("auto");
    } else if (mode >= 1 && mode <= 3) {
        annotationPage_->SetBodyCursor("crosshair");
    }
}

void lyBrowserObject::DrawNotes() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || !annotationPage_) return;
    // Settling first lets records just moved to the current version pass Drawable.
    SettleShownPageAnnotations();
    std::vector<std::pair<int32_t, int32_t>> notes;
    if (!currentPageName_.empty()) {
        for (const usgNote& note :
             signature->Notes().FilteredNotes(currentPageName_, currentRelativeRoot_))
            if (Drawable(note)) notes.emplace_back(note.ID, note.SourceIndex);
    }
    // Markers of another page's notes (drawn before a step in the same document) go too.
    annotationPage_->DrawNoteMarkers(notes, NoteImagePath(), kNoteMargin);
}

int32_t lyBrowserObject::NoteThis(int32_t sourceIndex) {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || !annotationPage_ || currentPageName_.empty()) return 0;
    PageOffsets offsets(*annotationPage_);
    // A nonzero result from GetNoteID ends the call with a beep and no new note.
    if (signature->Notes().GetNoteID(currentPageName_, currentRelativeRoot_, sourceIndex, true,
                                     &offsets) != 0) {
        if (hooks_.beep) hooks_.beep();
        return 0;
    }
    usgNote* note = signature->Notes().Add(currentPageName_, currentRelativeRoot_,
                                           currentPageVersion_, sourceIndex, true, kAllUsers, 0);
    if (!note) return 0;
    note->Place = ShownPagePlace();
    int32_t id = note->ID;
    DrawNotes();
    AnnotationsChanged();
    // Read after DrawNotes, so the box reflects the margin drawn for the markers. With no box, the
    // hook gets (0, 0).
    std::optional<lyElementBox> box = annotationPage_->ElementBox(sourceIndex);
    if (hooks_.launchNote) hooks_.launchNote(id, box ? box->left : 0, box ? box->top : 0);
    return id;
}

// Each part of the selection gives one highlight; parts with a negative anchor, or whose Add
// fails, are skipped. The result is true when at least one highlight was added.
bool lyBrowserObject::HighglightThis() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || !annotationPage_ || currentPageName_.empty()) return false;
    std::optional<lyPageText> text = annotationPage_->PageText();
    if (!text || text->selectionLength <= 0) return false;
    // A selection across paragraphs is kept as one highlight per paragraph.
    std::vector<lyTextSelectionPosition> positions = SelectionPositions(
        text->runs, text->selectionStart, text->selectionLength, text->selectionElement);
    bool added = false;
    for (const lyTextSelectionPosition& position : positions) {
        // The anchor index serves as both SourceIndex and OffsetSourceIndex in the Add call below.
        if (position.anchorSourceIndex < 0) continue;
        usgHighlight* h = signature->Highlights().Add(
            currentPageName_, currentRelativeRoot_, currentPageVersion_, position.anchorSourceIndex,
            true, kAllUsers, 0, position.anchorSourceIndex, position.charOffset, position.charCount,
            1);
        if (!h) continue;
        h->Place = ShownPagePlace();
        added = true;
    }
    if (!added) return false;
    // Drawing takes the highlighted words as its quote.
    DrawHighlights();
    AnnotationsChanged();
    return true;
}

void lyBrowserObject::DrawHighlights() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || !annotationPage_) return;
    SettleShownPageAnnotations();
    std::vector<std::pair<long, long>> ranges;
    if (!currentPageName_.empty()) {
        usgHighlights highlights =
            signature->Highlights().FilteredHighlights(currentPageName_, currentRelativeRoot_);
        if (highlights.Count() > 0) {
            std::optional<lyPageText> text = annotationPage_->PageText();
            // If the page does not answer, this returns before DrawHighlightMarks, so the marks
            // drawn before stay in place.
            if (!text) return;
            for (const usgHighlight& h : highlights) {
                if (!Drawable(h)) continue;
                // FindTextSelection turns the stored element, offset and length back into a start
                // position in the live runs.
                lyTextSelectionPosition stored{h.SourceIndex, h.OffsetCharStart, h.CharLength};
                // A highlight whose characters the page no longer has is skipped.
                if (auto start = FindTextSelection(text->runs, stored))
                    ranges.emplace_back(*start, h.CharLength);
            }
        }
    }
    // An empty ranges list, when the page has no drawable highlights, clears the earlier marks.
    annotationPage_->DrawHighlightMarks(ranges);
}

const usgBookmark* lyBrowserObject::BookmarkThis() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || currentPageName_.empty()) return nullptr;
    int32_t element = 0;
    std::string title;
    if (annotationPage_) {
        // Without a page or a middle element, the bookmark anchors at element 0.
        element = annotationPage_->ElementAtMiddle().value_or(0);
        title = annotationPage_->Title();
    }
    if (title.empty() && shownLeaf_) title = shownLeaf_->Name();
    // The title falls back from the document's title to the leaf's name, then to the page name.
    if (title.empty()) title = currentPageName_;
    usgBookmark* bookmark = signature->Bookmarks().Add(
        currentPageName_, currentRelativeRoot_, currentPageVersion_, element, true, kAllUsers, 0,
        title, 0, usgDateTime::Now(), static_cast<int32_t>(signature->Bookmarks().Count() + 1));
    if (bookmark) {
        bookmark->Place = ShownPagePlace();
        // When the new bookmark has no quote, settling takes one from the page file, provided the
        // file agrees with the live text.
        SettleShownPageAnnotations();
    }
    // Called even when Add gave nullptr.
    AnnotationsChanged();
    return bookmark;
}

// Moves an existing record to the current selection, which must hold characters within one
// element. A highlight is turned into stored form and accepted only if that form finds the same
// start again. For example, if a word occurs twice in an element and the second is selected, a
// stored form that resolves to the first is refused. Other records take the selection's element as
// their anchor.
bool lyBrowserObject::AttachHere(usgAnchor& a, usgHighlight* h) {
    if (!annotationPage_ || currentPageName_.empty()) return false;
    std::optional<lyPageText> text = annotationPage_->PageText();
    if (!text || text->selectionLength <= 0 || text->selectionElement < 0) return false;
    if (h) {
        auto position = TextSelectionPosition(text->runs, text->selectionStart,
                                              text->selectionLength, text->selectionElement);
        if (!position || position->anchorSourceIndex < 0) return false;
        // The stored form must lead back to these very characters, not to others it also names.
        auto back = FindTextSelection(text->runs, *position);
        if (!back || *back != text->selectionStart) return false;
        h->SourceIndex = position->anchorSourceIndex;
        h->OffsetSourceIndex = position->anchorSourceIndex;
        h->OffsetCharStart = position->charOffset;
        h->CharLength = position->charCount;
    } else {
        a.SourceIndex = text->selectionElement;
    }
    a.PageRef = usgStoreText(currentPageName_);
    a.PageRelRoot = usgStoreText(currentRelativeRoot_);
    a.PageVersion = currentPageVersion_;
    a.Place = ShownPagePlace();
    a.Orphaned = false;
    // The selected words, when the page reads the same without the engine; otherwise they are
    // taken the next time the page is shown as it is now.
    a.Quote = {};
    // Quote is cleared first, so an old quote never survives. When it stays empty, the record
    // counts as unsettled and gets its quote when SettleShownPageAnnotations next runs.
    const std::string bytes = AgreeingPageBytes(text->runs);
    if (!bytes.empty())
        a.Quote = QuoteOf(ReadPageText(bytes), text->selectionStart, text->selectionLength);
    // Both kinds are redrawn because, without h, a may be a note.
    DrawNotes();
    DrawHighlights();
    AnnotationsChanged();
    return true;
}

// Opens the first leaf of the spine whose page name and relative root match exactly. Without one,
// the user is told and the result is false.
bool lyBrowserObject::ShowAnnotatedPage(const std::string& pageRef,
                                        const std::string& pageRelRoot) {
    ezLeafPtr found;
    if (spine_) {
        spine_->ForEachLeaf([&](const ezLeafPtr& leaf) {
            // !found keeps the first match while the walk continues over the remaining leaves.
            if (!found && leaf->PageName() == pageRef && leaf->RelativeRoot() == pageRelRoot)
                found = leaf;
        });
    }
    if (!found) {
        Tell("The page " + pageRef + " is not a page of the spine shown, so it cannot be opened.");
        return false;
    }
    actionGoToThisLeaf(found, false);
    return true;
}

}  // namespace folia
