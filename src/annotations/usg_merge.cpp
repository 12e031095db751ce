/*
 * Compares records through a printed form of their values. Of writes every field of a record into
 * one string, Snap keeps these strings by ID, and a record counts as unchanged when its print
 * equals the one in the snapshot. MergeFromDisk runs a three-way merge (mine, disk, base) for each
 * collection, groups and colour sets first, so their renumberings reach bookmarks and highlights
 * before those are merged. AddAllRecords appends another signature's records, renumbering IDs that
 * clash and repointing only the appended records. NormaliseTexts rewrites texts into their stored
 * form.
 */
#include "annotations/usg_merge.h"

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "annotations/usg_text.h"

namespace folia {
namespace {

// Each value as its length, ":" and its text, so that no two records give the same text.
class Print {
  public:
    Print& operator<<(const std::string& text) {
        // The length prefix keeps values apart: "ab" then "c" prints "2:ab1:c", while "a" then
        // "bc" prints "1:a2:bc".
        out_ += std::to_string(text.size()) + ":" + text;
        return *this;
    }
    // Bool and int32_t fields arrive here, so IsPublic prints as "1:1" or "1:0".
    Print& operator<<(long value) { return *this << std::to_string(value); }
    Print& operator<<(const usgDateTime& d) { return *this << FormatDateTime(d); }
    std::string str() const { return out_; }

  private:
    std::string out_;
};

Print Anchor(const usgAnchor& a) {
    Print p;
    p << a.PageRef << a.PageRelRoot << a.PageVersion << a.SourceIndex << a.IsPublic << a.UserName;
    p << a.Quote.Exact << a.Quote.Prefix << a.Quote.Suffix << a.Quote.Start << a.Place.Title
      << a.Place.LeafKey << static_cast<long>(a.Place.Branches.size());
    for (const auto& branch : a.Place.Branches) p << branch;
    return p << a.Orphaned;
}

std::string Of(const usgNote& n) {
    Print p = Anchor(n);
    // Every entry is part of the note's print, so a change to any entry makes the whole note count
    // as changed.
    for (const auto& e : n.NoteEntries()) p << e.ID << e.UserName << e.EntryDate << e.Text;
    return p.str();
}
std::string Of(const usgHighlight& h) {
    Print p = Anchor(h);
    p << h.OffsetSourceIndex << h.OffsetCharStart << h.CharLength << h.ColorSetID;
    return p.str();
}
std::string Of(const usgBookmark& b) {
    Print p = Anchor(b);
    p << b.Text << b.GroupID << b.DateCreated << b.OrderIndex;
    return p.str();
}
std::string Of(const usgBookmarkGroup& g) {
    Print p;
    p << g.GroupTitle << g.IsPublic << g.UserName << g.DateCreated << g.OrderIndex;
    return p.str();
}
std::string Of(const usgColorSet& s) {
    Print p;
    p << s.ForeHTML << s.BackHTML << s.Bold << s.Italic << s.Underline;
    return p.str();
}

template <class Collection>
std::unordered_map<int32_t, std::string> Snap(const Collection& items) {
    std::unordered_map<int32_t, std::string> out;
    // For a repeated ID, emplace keeps the print of the first record.
    for (const auto& item : items) out.emplace(item.ID, Of(item));
    return out;
}

using Renumbering = std::map<int32_t, int32_t>;

// A copy of a record, so the two signatures never share one.
template <class T>
std::shared_ptr<T> Copy(const T& record) {
    return std::make_shared<T>(record);
}

// Gives a record of mine a free ID (free in mine and in `others`) and notes the change.
template <class Collection>
void Renumber(Collection& mine, const Collection& others, int32_t id, Renumbering& renumbered) {
    // The IDs are taken from `others`, so the new ID is also free in the disk signature that is
    // about to bring its record in.
    std::unordered_set<int32_t> held;
    int32_t largest = 0;
    for (const auto& item : others) {
        held.insert(item.ID);
        largest = std::max(largest, item.ID);
    }
    const int32_t newID = mine.NextFreeID(&held, largest);
    // When NextFreeID gives 0 or ChangeID fails, the record keeps its ID and no renumbering is
    // recorded.
    if (newID != 0 && mine.ChangeID(id, newID)) renumbered[id] = newID;
}

template <class Collection>
bool MergeCollection(Collection& mine, const Collection& disk,
                     const std::unordered_map<int32_t, std::string>& base,
                     Renumbering& renumbered) {
    bool taken = false;
    // An ID missing from base means the record is new here, so it never counts as unchanged.
    auto unchanged = [&base](const auto& record) {
        auto it = base.find(record.ID);
        return it != base.end() && it->second == Of(record);
    };
    // Removed by another reader: gone from disk, still here and unchanged since base.
    std::vector<int32_t> gone;
    // IDs are collected first and removed after the loop, so mine is not changed while it is being
    // walked.
    for (const auto& m : mine)
        if (!disk.item(m.ID) && unchanged(m)) gone.push_back(m.ID);
    for (int32_t id : gone) mine.Remove(id);
    taken = !gone.empty();

    // Cases for each disk record: missing here, then either removed here or added on disk; present
    // here and in base, then changed on one side or both; present here but not in base, then added
    // by both readers under one ID.
    for (const auto& d : disk) {
        auto* m = mine.item(d.ID);
        if (!m) {
            // Removed here (it was in base) stays removed; otherwise another reader added it.
            if (base.count(d.ID)) continue;
            mine.AddObject(Copy(d));
            taken = true;
        } else if (base.count(d.ID)) {
            // Both knew it: a change of the other reader wins over a record left as it was here.
            if (unchanged(*m) && Of(*m) != Of(d)) {
                *m = d;
                // Assigning into *m keeps the record at its address. When both readers changed the
                // record, mine is kept.
                taken = true;
            }
        } else if (Of(*m) != Of(d)) {
            // Both added a record under this ID: mine moves to a free ID.
            Renumber(mine, disk, d.ID, renumbered);
            mine.AddObject(Copy(d));
            taken = true;
        }
    }
    return taken;
}

// Records of mine that are not as they were in base follow a renumbered group or colour set.
template <class Collection, class Field>
void FollowRenumbering(Collection& mine, const std::unordered_map<int32_t, std::string>& base,
                       const Renumbering& renumbered, Field field) {
    // With no group or colour set renumbered, no record can need repointing.
    if (renumbered.empty()) return;
    for (auto& record : mine) {
        auto it = base.find(record.ID);
        if (it != base.end() && it->second == Of(record)) continue;
        // `field` is a pointer to member: with &usgBookmark::GroupID and a renumbering {4 -> 9}, a
        // changed bookmark in group 4 moves to group 9. Records that are still as in base are
        // skipped above.
        auto to = renumbered.find(record.*field);
        if (to != renumbered.end()) record.*field = to->second;
    }
}

template <class Collection>
long AddAll(Collection& mine, const Collection& other, Renumbering& renumbered) {
    long added = 0;
    for (const auto& o : other) {
        auto copy = Copy(o);
        if (const auto* held = mine.item(copy->ID)) {
            if (Of(*held) == Of(o)) continue;  // already taken in by an earlier run
            // A zero from NextFreeID means no ID was found, and the record is left out.
            const int32_t newID = mine.NextFreeID();
            if (newID == 0) continue;
            // The map goes from the other file's ID to the new one, for repointing the records
            // that refer to it later.
            renumbered[copy->ID] = newID;
            copy->ID = newID;
        }
        // A record counts only when AddObject reports that it was added.
        if (mine.AddObject(copy)) ++added;
    }
    return added;
}

void Normalise(usgAnchor& a) {
    a.PageRef = usgStoreText(a.PageRef);
    a.PageRelRoot = usgStoreText(a.PageRelRoot);
    a.UserName = usgStoreText(a.UserName);
    // Each listed field is rewritten in place through its pointer.
    for (std::string* text :
         {&a.Quote.Exact, &a.Quote.Prefix, &a.Quote.Suffix, &a.Place.Title, &a.Place.LeafKey})
        *text = usgStoreText(*text);
    for (auto& branch : a.Place.Branches) branch = usgStoreText(branch);
}

}  // namespace

// The snapshot is the base for a later MergeFromDisk and should be taken when the signature is
// read or written.
usgSnapshot TakeSnapshot(const usgRecords& sig) {
    usgSnapshot s;
    s.notes = Snap(sig.Notes());
    s.highlights = Snap(sig.Highlights());
    s.bookmarks = Snap(sig.Bookmarks());
    s.groups = Snap(sig.BookmarkGroups());
    s.colorSets = Snap(sig.ColorSets());
    return s;
}

bool MergeFromDisk(usgRecords& mine, const usgRecords& disk, const usgSnapshot& base) {
    Renumbering groups, colorSets, ignored;
    // Groups and colour sets are merged first, because only their renumberings are followed by
    // other records.
    bool taken = MergeCollection(mine.BookmarkGroups(), disk.BookmarkGroups(), base.groups, groups);
    taken |= MergeCollection(mine.ColorSets(), disk.ColorSets(), base.colorSets, colorSets);
    // Repointing happens before bookmarks and highlights are merged. Afterwards, records copied
    // from disk would also differ from base and be moved to this reader's new ID by mistake.
    // Repointed records now differ from base, so a disk version of them no longer replaces them.
    FollowRenumbering(mine.Bookmarks(), base.bookmarks, groups, &usgBookmark::GroupID);
    FollowRenumbering(mine.Highlights(), base.highlights, colorSets, &usgHighlight::ColorSetID);
    taken |= MergeCollection(mine.Bookmarks(), disk.Bookmarks(), base.bookmarks, ignored);
    taken |= MergeCollection(mine.Highlights(), disk.Highlights(), base.highlights, ignored);
    // Nothing refers to notes by ID, so their renumbering is discarded.
    taken |= MergeCollection(mine.Notes(), disk.Notes(), base.notes, ignored);
    return taken;
}

long AddAllRecords(usgRecords& mine, const usgRecords& other) {
    Renumbering groups, colorSets, ignored;
    long added = AddAll(mine.BookmarkGroups(), other.BookmarkGroups(), groups);
    added += AddAll(mine.ColorSets(), other.ColorSets(), colorSets);
    // The counts taken before adding mark where the appended bookmarks and highlights begin.
    const long bookmarksBefore = mine.Bookmarks().Count();
    const long highlightsBefore = mine.Highlights().Count();
    added += AddAll(mine.Bookmarks(), other.Bookmarks(), ignored);
    added += AddAll(mine.Highlights(), other.Highlights(), ignored);
    added += AddAll(mine.Notes(), other.Notes(), ignored);
    // Only the records just taken in refer to the other file's groups and colour sets.
    long position = 0;
    // Example: mine holds group 2 and other's different group 2 gets ID 3, so an appended bookmark
    // with GroupID 2 moves to 3, while mine's earlier bookmarks in group 2 stay. A group skipped
    // as already taken in records no renumbering, so its bookmarks keep their ID.
    for (auto& b : mine.Bookmarks()) {
        if (++position <= bookmarksBefore) continue;
        auto to = groups.find(b.GroupID);
        if (to != groups.end()) b.GroupID = to->second;
    }
    position = 0;
    for (auto& h : mine.Highlights()) {
        if (++position <= highlightsBefore) continue;
        auto to = colorSets.find(h.ColorSetID);
        if (to != colorSets.end()) h.ColorSetID = to->second;
    }
    return added;
}

void NormaliseTexts(usgRecords& sig) {
    // Entries, bookmark titles, groups and colour sets are rewritten below, so every text of the
    // signature is stored the same way before prints are compared.
    for (auto& h : sig.Highlights()) Normalise(h);
    for (auto& n : sig.Notes()) {
        Normalise(n);
        for (auto& e : n.NoteEntries()) {
            e.UserName = usgStoreText(e.UserName);
            e.Text = usgStoreText(e.Text);
        }
    }
    for (auto& b : sig.Bookmarks()) {
        Normalise(b);
        b.Text = usgStoreText(b.Text);
    }
    for (auto& g : sig.BookmarkGroups()) {
        g.GroupTitle = usgStoreText(g.GroupTitle);
        g.UserName = usgStoreText(g.UserName);
    }
    for (auto& s : sig.ColorSets()) {
        s.ForeHTML = usgStoreText(s.ForeHTML);
        s.BackHTML = usgStoreText(s.BackHTML);
    }
}

}  // namespace folia
