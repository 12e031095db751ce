/*
 * Manages the collection of leaves. Add builds each leaf from the spine's load arena when it has
 * one, parses or derives its index and ID, and inserts it. Delete can also remove a leaf's page
 * files, but only when no other leaf of the spine shares the page. Leaves can be found by name,
 * key, index and temp index; the key lookup uses a map that is rebuilt when the generation
 * counters change. ExportLeafLog writes the collection as a text table, and kill detaches the
 * leaves it owns.
 */
#include "spine/ez_leaves.h"

#include <ctime>
#include <sstream>

#include "spine/ez_spine.h"
#include "spine/leaf_file_path.h"
#include "spine/spine_numbers.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

ezLeafPtr ezLeaves::Add(std::string PageName, std::string RelativeRoot, std::string PageElementID,
                        std::string Name, std::string ID, std::string BranchID,
                        const std::string& ArrayIndex, const std::string& key, ezSpine* ParentSpine,
                        bool Hidden) {
    // When the spine provides a load arena, the leaf and its control block are allocated from it
    // through allocate_shared.
    auto leaf =
        ParentSpine && ParentSpine->LoadArena()
            ? std::allocate_shared<ezLeaf>(LeafArenaAllocator<ezLeaf>(ParentSpine->LoadArena()))
            : std::make_shared<ezLeaf>();
    leaf->SetParentSpine(ParentSpine);
    leaf->SetParentLeaves(this);
    // The index is parsed before the ID, so a bad index text throws first; either error comes
    // before Insert and leaves the collection unchanged.
    if (!ArrayIndex.empty()) {
        auto index = ParseSpineNumber(ArrayIndex);
        if (!index) throw Error("The leaf index \"" + ArrayIndex + "\" is not a whole number");
        leaf->AssignArrayIndex(*index);
    } else {
        leaf->AssignArrayIndex(NextArrayIndex(GetLastArrayIndex()));
    }
    if (!ID.empty()) {
        auto id = ParseSpineNumber(ID);
        if (!id) throw Error("The leaf ID \"" + ID + "\" is not a whole number");
        // The ID text is kept as passed and becomes the key; the parsed value becomes NumericID.
        leaf->AssignID(std::move(ID), *id);
    } else {
        long next = 1;
        if (ParentSpine) {
            next = ParentSpine->GetLastID() + 1;
        } else {
            // This follows the branch rule: one above the largest ID here, and 1 when the
            // collection is empty.
            for (const auto& l : *this) next = std::max(next, l->NumericID() + 1);
        }
        leaf->AssignID(std::to_string(next), next);
    }
    leaf->SetBranchID(std::move(BranchID));
    leaf->SetPageElementID(std::move(PageElementID));
    leaf->SetPageName(std::move(PageName));
    leaf->SetRelativeRoot(std::move(RelativeRoot));
    leaf->SetName(std::move(Name));
    // SetKey upper-cases the key and bumps the key generation, which invalidates the ItemByKey
    // map.
    leaf->SetKey(key);
    leaf->SetHidden(Hidden);
    Insert(leaf);
    if (ParentSpine) ParentSpine->NoteID(leaf->NumericID());
    return leaf;
}

void ezLeaves::Delete(long id, bool DeleteFiles, bool SkipFix) {
    ezLeafPtr leaf = ItemByID(id);
    // An unknown ID is ignored without a log entry.
    if (!leaf) return;
    int32_t removedIndex = leaf->ArrayIndex();
    if (DeleteFiles) {
        ezSpine* spine = leaf->ParentSpine();
        if (!spine)
            throw Error("The leaf " + leaf->ID() + " belongs to no spine; its page is kept");
        UserInterface& ui = spine->UI();
        ui.ShowProgress("Checking for page references before deleting associated files...");
        long references = 0;
        const std::string pagePath = leaf->PagePath();
        // The count includes the leaf itself, so fewer than two references means no other leaf of
        // the spine uses that page.
        spine->ForEachLeaf([&](const ezLeafPtr& l) {
            if (l->PagePath() == pagePath) ++references;
        });
        if (references < 2) {
            ui.ShowProgress("Delete Associated pages...");
            std::string file;
            try {
                // LeafFilePath can throw; the progress display is hidden before the error is
                // passed on.
                file = LeafFilePath(spine->LibraryFolder(), *leaf);
            } catch (...) {
                ui.HideProgress();
                throw;
            }
            if (FileExists(file)) {
                ezSpinePageDefinitions* definitions = spine->PageDefinitions();
                if (!definitions) {
                    ui.HideProgress();
                    throw Error(file + ": page definitions cannot be opened here; nothing deleted");
                }
                // The page named by the definition is deleted first, then the definition file; a
                // definition that cannot be opened still has its file deleted.
                if (auto definition = definitions->Open(file)) {
                    std::string page = definition->AssocPagePath();
                    if (!page.empty() && FileExists(page)) DeleteFile(page, true);
                }
                DeleteFile(file, true);
            }
        }
        ui.HideProgress();
    }
    Remove(leaf.get());
    // SkipFix lets a caller that deletes many leaves skip closing the gap after each one.
    if (!SkipFix && Count() >= 2) FixLeafOrder(removedIndex);
}

ezLeafPtr ezLeaves::ItemByName(const std::string& name) const {
    for (const auto& leaf : *this)
        if (leaf->Name() == name) return leaf;
    return nullptr;
}

ezLeafPtr ezLeaves::ItemByKey(const std::string& key) const {
    // The map is rebuilt only when the key or structure generation has moved since the last build.
    // try_emplace keeps the first leaf when two leaves share a key.
    if (leafKeyGen_ != model_generation::Key() ||
        leafKeyStructure_ != model_generation::Structure()) {
        byLeafKey_.clear();
        byLeafKey_.reserve(static_cast<size_t>(Count()));
        for (const auto& leaf : *this) byLeafKey_.try_emplace(leaf->key(), leaf.get());
        leafKeyGen_ = model_generation::Key();
        leafKeyStructure_ = model_generation::Structure();
    }
    // Stored keys are upper-cased and the sought key is not, so it must be passed in upper case to
    // match.
    auto it = byLeafKey_.find(std::string_view(key));
    // The map holds raw pointers; shared_from_this returns an owning pointer to the leaf.
    return it == byLeafKey_.end() ? nullptr : it->second->shared_from_this();
}

ezLeafPtr ezLeaves::ItemByArrayIndex(const std::string& index) const {
    auto n = ParseSpineNumber(index);
    // Text that is not a whole number gives nullptr rather than an error.
    return n ? ItemByArrayIndexNumber(*n) : nullptr;
}

ezLeafPtr ezLeaves::ItemByTempIndex(int32_t n) const {
    for (const auto& leaf : *this)
        if (leaf->TempIndex() == n) return leaf;
    return nullptr;
}

ezLeaves ezLeaves::LeavesInOrder() const {
    ezLeaves view;
    for (auto& leaf : InOrder()) view.AppendToView(leaf);
    return view;
}

void ezLeaves::FixLeafOrder(int32_t removedIndex) {
    CloseGapAfter(removedIndex);
}

void ezLeaves::SwapLeaves(ezLeaf& a, ezLeaf& b) {
    SwapArrayIndex(a, b);
}

std::string ezLeaves::ExportLeafLog(const std::string& folder, UserInterface* ui) const {
    SilentUserInterface silent;
    UserInterface& out = ui ? *ui : silent;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // The stamp is day_month_year__hour_minute_second, so each export gets a new file name.
    std::strftime(stamp, sizeof stamp, "%d_%m_%Y__%H_%M_%S", &local);
    std::string path = JoinPath(folder, std::string("log_leaves_") + stamp + ".txt");

    out.ShowProgress("Exporting leaf log...");
    std::ostringstream log;
    log << "\n"
        << " ID | TempIndex | ArrayIndex | BranchID | Key | PageName | Name\n"
        << "\n"
        << std::string(52, '-') << "\n\n\n";
    long done = 0;
    for (const auto& leaf : *this) {
        log << leaf->ID() << "  |  " << leaf->TempIndex() << " | " << leaf->ArrayIndex() << "  |  "
            << leaf->BranchID() << "  |  " << leaf->key() << "  |  " << leaf->PageName() << "  |  "
            << leaf->Name() << "\n";
        ++done;
        // Progress is reported every 1000 leaves and at the last one; with no leaves the loop
        // never runs, so there is no division by zero.
        if (done % 1000 == 0 || done == Count())
            out.SetProgress(static_cast<double>(done) / static_cast<double>(Count()), {});
    }
    try {
        // The progress display is hidden before a write failure is passed on.
        WriteFileAtomically(path, log.str());
    } catch (...) {
        out.HideProgress();
        throw;
    }
    out.HideProgress();
    return path;
}

void ezLeaves::kill() {
    for (const auto& leaf : *this) {
        // Leaves that this collection only views keep their parent links.
        if (leaf->ParentLeaves() == this) {
            leaf->SetParentLeaves(nullptr);
            leaf->SetParentSpine(nullptr);
        }
    }
    Clear();
}

}  // namespace folia
