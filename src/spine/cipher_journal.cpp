/*
 * Keeps an append-only list of file names beside a spine file, so that an enciphering pass that is
 * cut short can be finished or undone. The constructor reads an existing journal, skipping blank
 * and repeated lines, and resolves each name against the library folder into unfinished_. Record
 * stores names relative to the library folder, skips names already seen, creates the file on first
 * use and flushes each line. Complete closes the file and deletes the journal.
 */
#include "spine/cipher_journal.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"

namespace folia {

std::string CipherJournal::PathFor(const std::string& spinePath) {
    // A bare file name has no parent folder; "." then puts the journal in the current folder.
    std::string folder = GetParentFolder(spinePath);
    return JoinPath(folder.empty() ? "." : folder,
                    "." + GetFileName(spinePath, true) + ".cipher-run");
}

CipherJournal::CipherJournal(std::string spinePath, std::string libraryFolder)
    : path_(PathFor(spinePath)), libraryFolder_(std::move(libraryFolder)) {
    while (libraryFolder_.size() > 1 && libraryFolder_.back() == '/') libraryFolder_.pop_back();
    if (FileExists(path_)) {
        std::ifstream in(path_);
        std::string line;
        while (std::getline(in, line)) {
            // Names loaded here go into recorded_, so Record later skips them instead of listing
            // them twice.
            if (line.empty() || !recorded_.insert(line).second) continue;
            // Names are relative to the library folder; one that would leave it is refused.
            try {
                unfinished_.push_back(ResolvePublicationPath(libraryFolder_, line));
            } catch (const Error& e) {
                // The error is rethrown with the journal's path in front, so it names the journal
                // that holds the bad line.
                throw Error(path_ + ": " + e.what());
            }
        }
    }
}

CipherJournal::~CipherJournal() {
    if (file_) std::fclose(file_);
}

void CipherJournal::Record(const std::string& path) {
    std::string name = path;
    const std::string prefix = libraryFolder_ + "/";
    // With libraryFolder_ "/lib", the path "/lib/a/b.txt" is stored as "a/b.txt"; a path outside
    // the folder is stored as given.
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    if (!recorded_.insert(name).second) return;
    // Made on the first file, so that a run that changes nothing leaves nothing behind.
    if (!file_) file_ = std::fopen(path_.c_str(), "a");
    // Each line is flushed out of the stream's buffer at once, so it has been written before the
    // caller touches the file.
    if (!file_ || std::fputs((name + "\n").c_str(), file_) < 0 || std::fflush(file_) != 0)
        throw Error(path_ + ": the record of the enciphering run cannot be written (" +
                    std::strerror(errno) + ")");
}

void CipherJournal::Complete() {
    if (file_) std::fclose(file_);
    // Setting nullptr keeps the destructor from closing the file a second time.
    file_ = nullptr;
    if (FileExists(path_)) DeleteFile(path_, false);
}

}  // namespace folia
