#pragma once
// Notes: made of one or more entries, anchored to an element of a page.

#include <cstdint>
#include <optional>
#include <string>

#include "annotations/usg_anchor.h"
#include "annotations/usg_collection.h"
#include "annotations/usg_date_time.h"

namespace folia {

struct usgNoteEntry {
    std::string UserName;
    usgDateTime EntryDate;
    std::string Text;  // lines separated by CR LF
    int32_t ID = 0;
};

class usgNoteEntries : public usgCollection<usgNoteEntry> {
  public:
    usgNoteEntry* Add(const std::string& userName, const usgDateTime& entryDate,
                      const std::string& text, int32_t id = 0);
};

class usgNote : public usgAnchor {
  public:
    usgNoteEntries& NoteEntries() { return entries_; }
    const usgNoteEntries& NoteEntries() const { return entries_; }

  private:
    usgNoteEntries entries_;
};

// What GetNoteID needs of the page on screen.
class usgPageDocument {
  public:
    virtual ~usgPageDocument() = default;
    // The vertical offset (offsetTop, pixels) of the element with that source index; nullopt
    // when the document has no such element.
    virtual std::optional<long> OffsetTop(int32_t sourceIndex) const = 0;
};

class usgNotes : public usgCollection<usgNote> {
  public:
    usgNote* Add(const std::string& pageRef, const std::string& pageRelRoot,
                 const usgDateTime& pageVersion, int32_t sourceIndex, bool isPublic,
                 const std::string& userName, int32_t id = 0);
    // The notes of one page (PageRef and PageRelRoot compared exactly), in order.
    usgNotes FilteredNotes(const std::string& pageRef, const std::string& pageRelRoot) const;
    // The note on that element; with nearby, else the first note of the page whose element lies
    // less than 50 pixels above or below it; 0 when none.
    int32_t GetNoteID(const std::string& pageRef, const std::string& pageRelRoot,
                      int32_t sourceIndex, bool nearby, const usgPageDocument* document) const;
};

}  // namespace folia
