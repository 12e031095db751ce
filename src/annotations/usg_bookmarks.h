/*
 * Declares the bookmark record, which extends the anchor fields with its text, group, creation
 * time and order, and the bookmark-group record. Each has a collection class whose only addition
 * is an Add that builds the element from loose values. Both collections come from usgCollection,
 * so they keep insertion order and are keyed by the element's ID.
 */
#pragma once
// Bookmarks and the groups they are kept in.

#include <cstdint>
#include <string>

#include "annotations/usg_notes.h"

namespace folia {

// The inherited anchor ID is the key in usgBookmarks.
struct usgBookmark : usgAnchor {
    std::string Text;
    int32_t GroupID = 0;
    usgDateTime DateCreated;
    // Stored as given. Iteration over the collection follows insertion order, not this value.
    int32_t OrderIndex = 0;
};

class usgBookmarks : public usgCollection<usgBookmark> {
  public:
    usgBookmark* Add(const std::string& pageRef, const std::string& pageRelRoot,
                     const usgDateTime& pageVersion, int32_t sourceIndex, bool isPublic,
                     const std::string& userName, int32_t id, const std::string& text,
                     int32_t groupID, const usgDateTime& dateCreated, int32_t orderIndex);
};

struct usgBookmarkGroup {
    std::string GroupTitle;
    bool IsPublic = false;
    std::string UserName;
    int32_t ID = 0;
    usgDateTime DateCreated;
    int32_t OrderIndex = 0;
};

class usgBookmarkGroups : public usgCollection<usgBookmarkGroup> {
  public:
    usgBookmarkGroup* Add(const std::string& groupTitle, bool isPublic, const std::string& userName,
                          int32_t id, const usgDateTime& dateCreated, int32_t orderIndex);
};

}  // namespace folia
