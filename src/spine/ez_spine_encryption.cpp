// The spine-wide enciphering passes: every leaf page, its pictures and its other required files.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "spine/cipher_journal.h"
#include "spine/ez_spine.h"
#include "spine/leaf_file_path.h"
#include "spine/page_cipher.h"
#include "spine/page_images.h"
#include "support/error.h"
#include "support/files.h"
#include "support/user_interface.h"

namespace folia {

namespace {

ezSpinePageDefinitions& Definitions(const ezSpine& spine) {
    if (!spine.PageDefinitions())
        throw Error("The page definitions of the spine " + spine.FileName() +
                    " cannot be opened here");
    return *spine.PageDefinitions();
}

// Brings one file into the target state and returns whether it is now enciphered; a file
// already there is left alone, so an interrupted pass can simply be run again.
bool ProcessFile(const std::string& path, bool decipher) {
    PageCipherState state = GetPageCipherState(path);
    if (state == PageCipherState::OtherKey)
        throw Error(path + ": the file was enciphered with another key");
    if (decipher && state == PageCipherState::Enciphered) Decipher(path);
    if (!decipher && state == PageCipherState::Plain) Encipher(path);
    return !decipher;
}

struct Pass {
    ezSpine& spine;
    bool decipher;
    UserInterface& ui;
    std::vector<std::string> problems;
    double fraction = 0;

    std::string LeafText(long number, long count) const {
        return std::string(decipher ? "Decrypting leaf " : "Encrypting leaf ") +
               std::to_string(number) + " of " + std::to_string(count);
    }

    // Calls f for each leaf whose page differs from the previous leaf's.
    template <typename F>
    void ForEachPage(F&& f) {
        ezLeaves all = spine.AllLeaves();
        const long count = all.Count();
        ui.SetBusyPointer(true);
        ui.ShowProgress(decipher ? "Decrypting Spine..." : "Encrypting Spine...");
        std::string previous;
        long number = 0;
        for (const auto& leaf : all) {
            ++number;
            std::string page = leaf->PagePath();
            if (number > 1 && page == previous) continue;
            previous = page;
            fraction = static_cast<double>(number) / static_cast<double>(count);
            ui.SetProgress(fraction, LeafText(number, count));
            try {
                std::string file = LeafFilePath(spine.LibraryFolder(), *leaf);
                auto definition = Definitions(spine).Open(file);
                if (!definition) {
                    problems.push_back(file + ": the page definition cannot be opened");
                } else {
                    f(*leaf, *definition);
                }
            } catch (const Error& e) {
                problems.push_back(e.what());
            }
            ui.ProcessEvents();
        }
        ui.HideProgress();
        ui.SetBusyPointer(false);
    }
};

}  // namespace

std::vector<std::string> ezSpine::SetAllPagesEncrypted(bool decipher) {
    Definitions(*this);
    Pass pass{*this, decipher, UI(), {}};
    pass.ForEachPage([&](const ezLeaf&, ezSpinePageDefinition& definition) {
        definition.SetAssocEncrypted(!decipher);
        definition.Save();
    });
    return pass.problems;
}

std::vector<std::string> ezSpine::EncryptSpine(bool decipher) {
    Definitions(*this);
    // Every file is recorded before it changes; a spine that is not a file keeps no record.
    std::optional<CipherJournal> journal;
    if (!filePath_.empty()) journal.emplace(filePath_, libraryFolder_);
    auto record = [&](const std::string& path) {
        if (journal) journal->Record(path);
    };
    Pass pass{*this, decipher, UI(), {}};
    pass.ForEachPage([&](const ezLeaf& leaf, ezSpinePageDefinition& definition) {
        if (AddToDoneList(leaf.PagePath())) return;
        const std::string folder = definition.AssocRelativePath();
        const std::string page = definition.AssocPagePath();
        std::vector<std::string> names = definition.EncipheredRequiredFiles();
        // The pictures of the page, read from its plain content whatever state the page is in,
        // so that a page left enciphered by an interrupted run still yields them.
        if (FileExists(page)) {
            for (const auto& source : PageImageSources(ReadPlainContent(page))) {
                // Enciphered pictures become required files of the page; a missing picture
                // has nothing to decipher.
                if (!decipher)
                    definition.AddRequiredFile(source, "IMAGE", true);
                else if (!FileExists(LibraryFilePath(libraryFolder_, folder, source)))
                    continue;
                if (std::find(names.begin(), names.end(), source) == names.end())
                    names.push_back(source);
            }
        }
        for (const auto& name : names) {
            const std::string path = LibraryFilePath(libraryFolder_, folder, name);
            const bool first = AddToEncList(path);
            try {
                bool enciphered;
                if (first) {
                    pass.ui.SetProgress(pass.fraction, "Processing required files...");
                    record(path);
                    enciphered = ProcessFile(path, decipher);
                } else {
                    // Listed by an earlier page: its state is recorded as it stands.
                    enciphered = GetPageCipherState(path) == PageCipherState::Enciphered;
                }
                definition.SetRequiredFileEncrypted(name, enciphered);
            } catch (const Error& e) {
                pass.problems.push_back(e.what());
            }
        }
        record(page);
        definition.SetAssocEncrypted(!decipher);
        definition.Save();
    });
    if (!journal) return pass.problems;
    // Deciphering also restores what an interrupted run enciphered without recording it in a
    // page definition. Enciphering leaves such files alone: the pass above reached every file
    // of the spine, and a file no definition lists as enciphered must stay readable.
    if (decipher) {
        for (const auto& path : journal->Unfinished()) {
            if (!FileExists(path)) continue;
            try {
                ProcessFile(path, true);
            } catch (const Error& e) {
                pass.problems.push_back(e.what());
            }
        }
    }
    if (pass.problems.empty()) journal->Complete();
    return pass.problems;
}

}  // namespace folia
