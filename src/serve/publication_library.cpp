/*
 * Finds the project files the sources name, builds a Publication for each and publishes them as an
 * immutable list sorted by id. Rescan reuses every publication whose fingerprint is unchanged and
 * keeps a changed one's id. rescanMutex_ serialises rescans and guards byProjectFile_ and
 * reported_, while mutex_ guards only the snapshot pointer and stopping_. A background thread runs
 * Rescan each interval until the destructor stops and joins it.
 */
#include "serve/publication_library.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>

#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia::serve {
namespace {

namespace fs = std::filesystem;

// The project files lying directly in a folder.
std::vector<std::string> ProjectFilesIn(const fs::path& folder) {
    // Only regular files lying directly in the folder with the "ezp" extension in any case are
    // counted, and a read error quietly ends the listing. Sorting keeps "first" the same from scan
    // to scan.
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind) &&
            EqualsIgnoreCaseAscii(GetFileExtension(it->path().string()), "ezp"))
            found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

PublicationLibrary::PublicationLibrary(std::vector<std::string> sources, std::string tempFolder,
                                       std::string cacheRoot, size_t searchers)
    : sources_(std::move(sources)),
      tempFolder_(std::move(tempFolder)),
      cacheRoot_(std::move(cacheRoot)),
      searchers_(searchers),
      snapshot_(std::make_shared<const Snapshot>()) {}

PublicationLibrary::~PublicationLibrary() {
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_, so the rescanner's wait predicate cannot miss it between its check and
        // its sleep.
        stopping_ = true;
    }
    stopWake_.notify_all();
    if (rescanner_.joinable()) rescanner_.join();
}

std::vector<std::string> PublicationLibrary::ProjectFiles(const std::vector<std::string>& sources) {
    std::vector<std::string> files;
    for (const auto& source : sources) {
        std::error_code ec;
        const fs::path path = fs::absolute(source, ec);
        if (fs::is_regular_file(path, ec)) {
            files.push_back(path.lexically_normal().string());
            continue;
        }
        if (!fs::is_directory(path, ec)) continue;
        auto own = ProjectFilesIn(path);
        // A folder that holds project files gives only the first by name, and its subfolders are
        // not searched.
        if (!own.empty()) {
            files.push_back(fs::path(own.front()).lexically_normal().string());
            continue;
        }
        std::vector<fs::path> folders;
        // Otherwise each immediate subfolder gives its first project file; sources that are
        // neither file nor folder are skipped.
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            if (it->is_directory(kind)) folders.push_back(it->path());
        }
        std::sort(folders.begin(), folders.end());
        for (const auto& folder : folders) {
            auto inside = ProjectFilesIn(folder);
            if (!inside.empty())
                files.push_back(fs::path(inside.front()).lexically_normal().string());
        }
    }
    return files;
}

std::string PublicationLibrary::IdFromFolder(const std::string& folderName) {
    std::string id;
    // "My Book (2nd)" gives "my-book-2nd-", since each run of other characters becomes one '-',
    // and the loop below trims it to "my-book-2nd".
    for (unsigned char c : folderName) {
        if (std::isalnum(c) || c == '_' || c == '.')
            id += static_cast<char>(std::tolower(c));
        else if (!id.empty() && id.back() != '-')
            id += '-';
    }
    // Strips trailing dashes and leading dots; a name with nothing left becomes "publication".
    while (!id.empty() && (id.back() == '-' || id.front() == '.')) {
        if (id.back() == '-')
            id.pop_back();
        else
            id.erase(0, 1);
    }
    return id.empty() ? "publication" : id;
}

void PublicationLibrary::Rescan() {
    std::lock_guard rescan(rescanMutex_);
    const auto files = ProjectFiles(sources_);
    std::map<std::string, std::shared_ptr<Publication>> next;
    std::set<std::string> ids;
    for (const auto& file : files) {
        if (next.count(file)) continue;
        const std::string print = Publication::FingerprintOf(file);
        auto old = byProjectFile_.find(file);
        if (old != byProjectFile_.end() && old->second->Fingerprint() == print) {
            ids.insert(old->second->Id());
            next.emplace(file, old->second);
            continue;
        }
        // A publication that changed keeps its address.
        std::string base = old != byProjectFile_.end()
                               ? old->second->Id()
                               : IdFromFolder(fs::path(file).parent_path().filename().string());
        std::string id = base;
        // ids holds only the ids taken earlier in this scan, so two new folders both named "Book"
        // become "book" and "book-2".
        for (int n = 2; ids.count(id); ++n) id = base + "-" + std::to_string(n);
        try {
            auto publication =
                std::make_shared<Publication>(id, file, tempFolder_, cacheRoot_, searchers_);
            ids.insert(id);
            next.emplace(file, std::move(publication));
            reported_.erase(file);
        } catch (const std::exception& e) {
            // The error is printed once per fingerprint, and again only after the file changes;
            // any old publication stays served.
            if (reported_[file] != print) {
                std::cerr << "folia-serve: the publication " << file
                          << " is left out: " << EscapeControlCharacters(e.what()) << std::endl;
                reported_[file] = print;
            }
            if (old != byProjectFile_.end()) next.emplace(file, old->second);
        }
    }
    // Publications are loaded without mutex_, which is held only for the pointer swap, so readers
    // never wait on a load.
    auto snapshot = std::make_shared<Snapshot>();
    for (const auto& [file, publication] : next) snapshot->push_back(publication);
    std::sort(snapshot->begin(), snapshot->end(),
              [](const auto& a, const auto& b) { return a->Id() < b->Id(); });
    byProjectFile_ = std::move(next);
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(snapshot);
}

void PublicationLibrary::StartRescanning(std::chrono::milliseconds interval) {
    // rescanner_ must not already hold a running thread, since assigning over a joinable
    // std::thread terminates the program.
    rescanner_ = std::thread([this, interval] {
        std::unique_lock lock(mutex_);
        while (!stopWake_.wait_for(lock, interval, [this] { return stopping_; })) {
            // The lock is dropped because Rescan takes mutex_ itself; the first rescan comes one
            // interval after the start.
            lock.unlock();
            Rescan();
            lock.lock();
        }
    });
}

std::shared_ptr<const PublicationLibrary::Snapshot> PublicationLibrary::Publications() const {
    std::lock_guard lock(mutex_);
    // The caller's copy keeps its publications alive after a later Rescan swaps the list.
    return snapshot_;
}

std::shared_ptr<Publication> PublicationLibrary::Find(const std::string& id) const {
    auto all = Publications();
    for (const auto& p : *all)
        if (p->Id() == id) return p;
    return nullptr;
}

}  // namespace folia::serve
