/*
 * Builds bookmark and bookmark-group records from loose field values and adds them to their
 * collections. Each Add makes a new shared element and passes the text fields through
 * usgStoreText. It copies the other fields unchanged and hands the element to the collection's
 * AddNew. AddNew gives an id of 0 the next free ID and keys the element by its ID.
 */
#include "annotations/usg_bookmarks.h"

#include "annotations/usg_text.h"

namespace folia {

usgBookmark* usgBookmarks::Add(const std::string& pageRef, const std::string& pageRelRoot,
                               const usgDateTime& pageVersion, int32_t sourceIndex, bool isPublic,
                               const std::string& userName, int32_t id, const std::string& text,
                               int32_t groupID, const usgDateTime& dateCreated,
                               int32_t orderIndex) {
    auto b = std::make_shared<usgBookmark>();
    b->PageRef = usgStoreText(pageRef);
    b->PageRelRoot = usgStoreText(pageRelRoot);
    b->PageVersion = pageVersion;
    b->SourceIndex = sourceIndex;
    b->IsPublic = isPublic;
    b->UserName = usgStoreText(userName);
    b->ID = id;
    b->Text = usgStoreText(text);
    b->GroupID = groupID;
    b->DateCreated = dateCreated;
    b->OrderIndex = orderIndex;
    // nullptr when the ID is already held, or when id was 0 and no positive ID is free. Otherwise
    // this is the stored element, which the collection owns through the shared pointer.
    return AddNew(b);
}

usgBookmarkGroup* usgBookmarkGroups::Add(const std::string& groupTitle, bool isPublic,
                                         const std::string& userName, int32_t id,
                                         const usgDateTime& dateCreated, int32_t orderIndex) {
    auto g = std::make_shared<usgBookmarkGroup>();
    g->GroupTitle = usgStoreText(groupTitle);
    g->IsPublic = isPublic;
    g->UserName = usgStoreText(userName);
    g->ID = id;
    g->DateCreated = dateCreated;
    g->OrderIndex = orderIndex;
    // With id 0, a group gets one more than the largest ID held or ever given out. For example,
    // after groups 1 to 5 with 5 removed, the new group still gets 6.
    return AddNew(g);
}

}  // namespace folia
