// The browser object's annotations in the page it shows: the annotation mode, note markers,
// notes, highlights and bookmarks of the user signature.
#include <cmath>

#include "annotations/usg_usr_sig.h"
#include "browse/ly_browser_object.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/files.h"

namespace folia {

namespace {

constexpr const char* kAllUsers = "all";
constexpr long kNoteMargin = 50;

// GetNoteID's view of the page.
class PageOffsets : public usgPageDocument {
  public:
    explicit PageOffsets(lyAnnotationPage& page) : page_(page) {}
    std::optional<long> OffsetTop(int32_t sourceIndex) const override {
        return page_.OffsetTop(sourceIndex);
    }

  private:
    lyAnnotationPage& page_;
};

}  // namespace

std::string lyBrowserObject::NoteImagePath() {
    return JoinPath(CurrentProject().ConfigFolder, "note.gif");
}

void lyBrowserObject::AnnotationsChanged() {
    if (hooks_.annotationsChanged) hooks_.annotationsChanged();
}

void lyBrowserObject::UsgChangeState(int32_t mode) {
    if (mode == annotationMode_) mode = 0;
    annotationMode_ = mode;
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
    std::vector<std::pair<int32_t, int32_t>> notes;
    if (!currentPageName_.empty()) {
        for (const usgNote& note :
             signature->Notes().FilteredNotes(currentPageName_, currentRelativeRoot_))
            notes.emplace_back(note.ID, note.SourceIndex);
    }
    // Markers of another page's notes (drawn before a step in the same document) go too.
    annotationPage_->DrawNoteMarkers(notes, NoteImagePath(), kNoteMargin);
}

int32_t lyBrowserObject::NoteThis(int32_t sourceIndex) {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || !annotationPage_ || currentPageName_.empty()) return 0;
    PageOffsets offsets(*annotationPage_);
    if (signature->Notes().GetNoteID(currentPageName_, currentRelativeRoot_, sourceIndex, true,
                                     &offsets) != 0) {
        if (hooks_.beep) hooks_.beep();
        return 0;
    }
    usgNote* note = signature->Notes().Add(currentPageName_, currentRelativeRoot_,
                                           currentPageVersion_, sourceIndex, true, kAllUsers, 0);
    if (!note) return 0;
    int32_t id = note->ID;
    DrawNotes();
    AnnotationsChanged();
    std::optional<lyElementBox> box = annotationPage_->ElementBox(sourceIndex);
    if (hooks_.launchNote) hooks_.launchNote(id, box ? box->left : 0, box ? box->top : 0);
    return id;
}

bool lyBrowserObject::HighglightThis() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || !annotationPage_ || currentPageName_.empty()) return false;
    std::optional<lyPageText> text = annotationPage_->PageText();
    if (!text || text->selectionLength <= 0) return false;
    auto position = TextSelectionPosition(text->runs, text->selectionStart, text->selectionLength,
                                          text->selectionElement);
    if (!position || position->anchorSourceIndex < 0) return false;
    signature->Highlights().Add(currentPageName_, currentRelativeRoot_, currentPageVersion_,
                                position->anchorSourceIndex, true, kAllUsers, 0,
                                position->anchorSourceIndex, position->charOffset,
                                position->charCount, 1);
    DrawHighlights();
    AnnotationsChanged();
    return true;
}

void lyBrowserObject::DrawHighlights() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || !annotationPage_) return;
    std::vector<std::pair<long, long>> ranges;
    if (!currentPageName_.empty()) {
        usgHighlights highlights =
            signature->Highlights().FilteredHighlights(currentPageName_, currentRelativeRoot_);
        if (highlights.Count() > 0) {
            std::optional<lyPageText> text = annotationPage_->PageText();
            if (!text) return;
            for (const usgHighlight& h : highlights) {
                lyTextSelectionPosition stored{h.SourceIndex, h.OffsetCharStart, h.CharLength};
                // A highlight whose characters the page no longer has is skipped.
                if (auto start = FindTextSelection(text->runs, stored))
                    ranges.emplace_back(*start, h.CharLength);
            }
        }
    }
    annotationPage_->DrawHighlightMarks(ranges);
}

const usgBookmark* lyBrowserObject::BookmarkThis() {
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature || currentPageName_.empty()) return nullptr;
    int32_t element = 0;
    std::string title;
    if (annotationPage_) {
        element = annotationPage_->ElementAtMiddle().value_or(0);
        title = annotationPage_->Title();
    }
    if (title.empty() && shownLeaf_) title = shownLeaf_->Name();
    if (title.empty()) title = currentPageName_;
    const usgBookmark* bookmark = signature->Bookmarks().Add(
        currentPageName_, currentRelativeRoot_, currentPageVersion_, element, true, kAllUsers, 0,
        title, 0, usgDateTime::Now(), static_cast<int32_t>(signature->Bookmarks().Count() + 1));
    AnnotationsChanged();
    return bookmark;
}

bool lyBrowserObject::ShowAnnotatedPage(const std::string& pageRef,
                                        const std::string& pageRelRoot) {
    ezLeafPtr found;
    if (spine_) {
        spine_->ForEachLeaf([&](const ezLeafPtr& leaf) {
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
