// The main window's annotation commands: the lists of notes and bookmarks.
#include "annotations/usg_usr_sig.h"
#include "ui/annotations/frm_bookmarks.h"
#include "ui/annotations/window_annotations.h"
#include "ui/frm_client.h"

namespace folia::ui {

void frmClient::ShowManageNotes() {
    if (annotations_) annotations_->ShowManageNotes();
}

void frmClient::ShowManageBookmarks() {
    if (annotations_) annotations_->ShowManageBookmarks();
}

void frmClient::ShowBookmarkAdded() {
    if (!annotations_) return;
    // The list shows the new bookmark chosen, ready to be renamed or put in a group.
    annotations_->ShowManageBookmarks();
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature) return;
    int32_t newest = 0;
    for (const usgBookmark& b : signature->Bookmarks()) newest = b.ID;
    annotations_->Bookmarks()->SelectBookmark(newest);
}

}  // namespace folia::ui
