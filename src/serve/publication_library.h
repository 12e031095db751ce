#pragma once
// The publications the server offers, found from its sources (project files, publication
// folders, folders of publication folders) and found again on a timer: publications added,
// changed or removed are taken in without a restart.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serve/publication.h"

namespace folia::serve {

class PublicationLibrary {
  public:
    // searchers: how many searches of one publication may run at once.
    PublicationLibrary(std::vector<std::string> sources, std::string tempFolder,
                       std::string cacheRoot, size_t searchers = 1);
    ~PublicationLibrary();

    // Finds the publications again; unchanged ones are kept as they are. Problems (a project
    // file that cannot be read) are reported on standard error, once per change.
    void Rescan();
    // Rescans every interval on a thread of its own until destroyed.
    void StartRescanning(std::chrono::milliseconds interval);

    using Snapshot = std::vector<std::shared_ptr<Publication>>;
    // The publications, ordered by ID; the list stays valid while held.
    std::shared_ptr<const Snapshot> Publications() const;
    std::shared_ptr<Publication> Find(const std::string& id) const;

    // The project files the sources name now, in a stable order.
    static std::vector<std::string> ProjectFiles(const std::vector<std::string>& sources);
    // An ID for addresses, from the publication's folder name: lower-case letters, digits,
    // "-", "_" and ".", never empty.
    static std::string IdFromFolder(const std::string& folderName);

  private:
    const std::vector<std::string> sources_;
    const std::string tempFolder_;
    const std::string cacheRoot_;
    const size_t searchers_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Snapshot> snapshot_;
    std::map<std::string, std::shared_ptr<Publication>> byProjectFile_;
    std::map<std::string, std::string> reported_;  // project file -> fingerprint reported
    std::mutex rescanMutex_;
    std::thread rescanner_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
};

}  // namespace folia::serve
