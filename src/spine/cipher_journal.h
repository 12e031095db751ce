#pragma once
// The record an enciphering pass keeps beside its spine file: every file the pass is about to
// encipher or decipher, written before the file is touched. A pass that completes removes it; a
// pass that is cut short leaves it, and the next pass in either direction brings every file it
// lists to that pass's state, so an interrupted run can be finished or undone.

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace folia {

class CipherJournal {
  public:
    // The journal of the spine file at spinePath: ".NAME.cipher-run" in the same folder.
    static std::string PathFor(const std::string& spinePath);

    // The journal of spinePath for files below libraryFolder, with the files an earlier pass
    // left in it; the file is made when the first file is recorded. Throws folia::Error naming
    // the journal when a listed name would leave the library folder.
    CipherJournal(std::string spinePath, std::string libraryFolder);
    ~CipherJournal();
    CipherJournal(const CipherJournal&) = delete;
    CipherJournal& operator=(const CipherJournal&) = delete;

    // Files an interrupted earlier pass listed, as absolute paths, in the order listed.
    const std::vector<std::string>& Unfinished() const { return unfinished_; }
    // Records that path is about to change. Throws folia::Error when it cannot be recorded.
    void Record(const std::string& path);
    // The pass is complete: the journal is removed.
    void Complete();

  private:
    std::string path_;
    std::string libraryFolder_;
    std::FILE* file_ = nullptr;
    std::vector<std::string> unfinished_;
    std::unordered_set<std::string> recorded_;
};

}  // namespace folia
