#pragma once
// Merging a reader's user signature with the one on disk, so that two readers of one publication
// keep each other's changes. Records are told apart by their collection and ID.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "annotations/usg_records.h"

namespace folia {

// The records of a signature as they were last read or written: ID -> the record's values.
struct usgSnapshot {
    std::unordered_map<int32_t, std::string> notes, highlights, bookmarks, groups, colorSets;
    bool operator==(const usgSnapshot&) const = default;
};

usgSnapshot TakeSnapshot(const usgRecords& sig);

// Takes the changes other readers wrote to disk since `base` into `mine`, in place, so pointers
// to mine's records stay valid:
// - a record another reader added is added (at the end);
// - a record another reader changed replaces mine when mine is as it was in base;
// - a record another reader removed is removed when mine is as it was in base (a record changed
//   here is kept);
// - a record this reader removed (in base, no longer in mine) stays removed;
// - a record this reader added whose ID another reader's new record holds gets the next free ID,
//   and this reader's bookmarks and highlights that refer to a renumbered bookmark group or
//   colour set follow it.
// Returns true when anything of the other readers was taken in.
bool MergeFromDisk(usgRecords& mine, const usgRecords& disk, const usgSnapshot& base);

// Takes every record of `other` into `mine` as new records (another file's annotations), giving
// records whose ID mine holds the next free ID; the bookmarks and highlights taken in follow
// their renumbered groups and colour sets. Returns the number of records taken in.
long AddAllRecords(usgRecords& mine, const usgRecords& other);

// Rewrites every text of the signature in the form it is stored (usgStoreText).
void NormaliseTexts(usgRecords& sig);

}  // namespace folia
