#pragma once
// The spine: the table of contents of one publication, a tree of branches and leaves.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "spine/ez_branch.h"
#include "spine/ez_branches.h"
#include "spine/ez_leaves.h"
#include "spine/ez_spine_page_definitions.h"
#include "spine/leaf_arena.h"
#include "support/xml_document.h"

namespace folia {

class UserInterface;

// Error number and source of DefaultLeaf when the spine has no default leaf.
inline constexpr long kNoDefaultLeafError = 512;
inline constexpr const char* kNoDefaultLeafSource = "DefaultLeaf";
inline constexpr const char* kNoDefaultLeafText = "No Default Leaf";

class ezSpine {
  public:
    // Takes the library folder and WordExcludeChars of the current project.
    ezSpine();
    ~ezSpine();
    ezSpine(const ezSpine&) = delete;
    ezSpine& operator=(const ezSpine&) = delete;

    const std::string& SpineType() const { return spineType_; }
    void SetSpineType(std::string value) { spineType_ = std::move(value); }
    const std::string& Name() const { return name_; }
    void SetName(std::string value) { name_ = std::move(value); }
    const std::string& Description() const { return description_; }
    void SetDescription(std::string value) { description_ = std::move(value); }
    int32_t SearchPageLimit() const { return searchPageLimit_; }
    void SetSearchPageLimit(int32_t value) { searchPageLimit_ = value; }
    int32_t TOCbuttonLimit() const { return tocButtonLimit_; }
    void SetTOCbuttonLimit(int32_t value) { tocButtonLimit_ = value; }
    bool Encrypted() const { return encrypted_; }
    void SetEncrypted(bool value) { encrypted_ = value; }
    // Full path of the spine file last loaded, and its file-name part.
    const std::string& FilePath() const { return filePath_; }
    void SetFilePath(std::string value) { filePath_ = std::move(value); }
    std::string FileName() const;

    ezLeaves& Leaves() { return leaves_; }
    const ezLeaves& Leaves() const { return leaves_; }
    ezBranches& Branches() { return branches_; }
    const ezBranches& Branches() const { return branches_; }

    // Where leaf files are found, and the characters LeafByKey keeps besides letters and digits.
    const std::string& LibraryFolder() const { return libraryFolder_; }
    void SetLibraryFolder(std::string value) { libraryFolder_ = std::move(value); }
    const std::string& WordExcludeChars() const { return wordExcludeChars_; }
    void SetWordExcludeChars(std::string value);
    // Messages and progress; a silent interface when none is given.
    UserInterface& UI() const;
    void SetUserInterface(UserInterface* ui) { ui_ = ui; }
    // Opens page definitions for deleting pages and for the enciphering passes.
    void SetPageDefinitions(std::shared_ptr<ezSpinePageDefinitions> source) {
        pageDefinitions_ = std::move(source);
    }
    ezSpinePageDefinitions* PageDefinitions() const { return pageDefinitions_.get(); }

    // Part of the spine file (ez_spine_file.cpp). Load throws folia::Error naming the file, the
    // element and the value when a number or Boolean is not valid; the spine is then left empty.
    // A file that cannot be parsed is reported through the user interface and leaves it empty.
    // Returns true when the file was read; false when it is missing or cannot be parsed.
    bool Load(const std::string& path);
    // How many leaves of the last file loaded were marked default (only the last one stays).
    long DefaultMarksLoaded() const { return defaultMarksLoaded_; }
    void NoteDefaultMarkLoaded() { ++defaultMarksLoaded_; }
    // The parse error of the last Load, if any.
    const std::optional<XmlParseError>& LoadError() const { return loadError_; }
    // Returns false when nothing was written (default name already taken).
    bool Save(const std::string& path = {});

    ezLeaves AllLeaves() const;
    ezLeaves AllLeavesInOrder() const;
    ezBranches AllBranches() const;
    // Calls f for every leaf in AllLeaves order without building a collection.
    template <typename F>
    void ForEachLeaf(F&& f) const;
    template <typename F>
    void ForEachBranch(F&& f) const;
    // The first leaf (AllLeaves order) whose key equals the normalised text; nullptr when none.
    ezLeafPtr LeafByKey(const std::string& key) const;
    // The key text as LeafByKey compares it: upper-cased, letters, digits and WordExcludeChars.
    std::string NormaliseKey(const std::string& key) const;
    // Throws folia::Error (512, "DefaultLeaf", "No Default Leaf") when no leaf is the default.
    ezLeafPtr DefaultLeaf() const;
    // The greatest ID of all leaves and branches; 0 for an empty spine.
    long GetLastID() const;
    long repairSpine();

    void MoveLeafToOtherBranch(const ezLeafPtr& leaf, const ezBranchPtr& targetBranch,
                               const ezLeafPtr& beforeLeaf);
    void MoveLeafToSpine(const ezLeafPtr& leaf);
    void MoveBranchToRoot(const ezBranchPtr& branch);
    void MoveBranch(const ezBranchPtr& branch, const ezBranchPtr& targetBranch);
    void MergeBranch(const ezBranchPtr& source, const ezBranchPtr& target);

    // Part of the page enciphering (ez_spine_encryption.cpp). Both return one line per file
    // that could not be processed; the pass goes on with the next leaf. Each file's own header
    // decides whether it is enciphered, whatever its page definition records. EncryptSpine keeps
    // a record of the files it changes beside the spine file (CipherJournal) until it completes
    // without problems; deciphering also restores every file an interrupted run recorded.
    std::vector<std::string> SetAllPagesEncrypted(bool decipher);
    std::vector<std::string> EncryptSpine(bool decipher);
    // True when the name was not listed yet.
    bool AddToEncList(const std::string& fileName);
    bool AddToDoneList(const std::string& fileName);
    const std::vector<std::string>& EncList() const { return encList_; }
    const std::vector<std::string>& DoneList() const { return doneList_; }

    void kill();

    // Bookkeeping of the collections (not for callers).
    void NoteID(long id);
    void ForgetIDs() { lastIdValid_ = false; }
    void NoteDefaultLeaf(ezLeaf* leaf);
    // Where the leaves being loaded are made; nullptr outside Load.
    const std::shared_ptr<LeafArena>& LoadArena() const { return loadArena_; }

  private:
    void ResetContent();

    std::string spineType_;
    std::string name_;
    std::string description_;
    int32_t searchPageLimit_ = 0;
    int32_t tocButtonLimit_ = 0;
    bool encrypted_ = false;
    std::string filePath_;
    std::optional<XmlParseError> loadError_;
    long defaultMarksLoaded_ = 0;
    ezLeaves leaves_;
    ezBranches branches_;
    std::vector<std::string> encList_{std::string()};
    std::vector<std::string> doneList_{std::string()};
    std::unordered_map<std::string, size_t> encListIndex_;
    std::unordered_map<std::string, size_t> doneListIndex_;

    std::string libraryFolder_;
    std::string wordExcludeChars_;
    bool keepChar_[256] = {};
    UserInterface* ui_ = nullptr;
    std::shared_ptr<ezSpinePageDefinitions> pageDefinitions_;

    std::shared_ptr<LeafArena> loadArena_;
    std::weak_ptr<ezLeaf> defaultMarked_;
    mutable long lastId_ = 0;
    mutable bool lastIdValid_ = true;
    mutable std::unordered_map<std::string_view, ezLeaf*> leafKeyIndex_;
    mutable uint64_t leafKeyIndexKeyGen_ = 0;
    mutable uint64_t leafKeyIndexStructGen_ = 0;
};

template <typename F>
void ForEachLeafOfBranch(const ezBranch& branch, F& f) {
    for (const auto& leaf : branch.Leaves()) f(leaf);
    for (const auto& child : branch.ChildBranches()) ForEachLeafOfBranch(*child, f);
}

template <typename F>
void ezSpine::ForEachLeaf(F&& f) const {
    for (const auto& leaf : leaves_) f(leaf);
    for (const auto& branch : branches_) ForEachLeafOfBranch(*branch, f);
}

template <typename F>
void ForEachBranchBelow(const ezBranch& branch, F& f) {
    for (const auto& child : branch.ChildBranches()) f(child);
    for (const auto& child : branch.ChildBranches()) ForEachBranchBelow(*child, f);
}

template <typename F>
void ezSpine::ForEachBranch(F&& f) const {
    for (const auto& branch : branches_) f(branch);
    for (const auto& branch : branches_) ForEachBranchBelow(*branch, f);
}

}  // namespace folia
