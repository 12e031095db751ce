#pragma once
// The user signature: the reader's notes, highlights, bookmarks, bookmark groups and colour sets,
// kept per user and per publication in UsrSig.ezh of a folder of the user signature folder (see
// ForPublication), saved shortly after each change and merged with what other readers saved.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/usg_date_time.h"
#include "annotations/usg_merge.h"
#include "annotations/usg_records.h"

namespace folia {

class UserInterface;
struct ProjectSettings;

inline constexpr const char* kUserSignatureFileName = "UsrSig.ezh";

class usgUsrSig : public usgRecords {
  public:
    // folder: the folder of UsrSig.ezh; empty means the user signature folder of the user folders
    // in the environment.
    explicit usgUsrSig(std::string folder = {});
    // The signature kept in a file of another name (a reader's file handed to the publisher).
    static std::unique_ptr<usgUsrSig> FromFile(const std::string& path);

    // The store of one publication (see usg_publication.h): a signature on
    // <userSignatureFolder>/<publication key>/UsrSig.ezh, stamped with the project file at its
    // first save. Nothing is read yet; call Load. An empty userSignatureFolder means the user
    // signature folder of the user folders in the environment.
    static std::unique_ptr<usgUsrSig> ForPublication(const ProjectSettings& project,
                                                     const std::string& userSignatureFolder = {});

    usgDateTime DateCreated;
    std::string ProjectFileName;
    usgDateTime ProjectVersion;

    // The project file whose name and date a new signature is stamped with at its first save
    // (the current project's when not set).
    void SetProjectFile(const std::string& path) { projectFile_ = path; }
    // The date-time patterns of the regional settings used to read older files (the settings in
    // the environment unless set).
    void SetRegionalPatterns(std::vector<std::string> patterns) {
        patterns_ = std::move(patterns);
        patternsSet_ = true;
    }

    // Reads the file; false when there is none. A file that cannot be parsed is reported through
    // ui and, with moveAsideUnreadable, moved aside under a dated name, so the reader starts
    // without annotations and never writes over it. Values that cannot be read, and records whose
    // ID is already held (the first is kept), are listed in LoadProblems() and reported through ui.
    bool Load(UserInterface* ui, bool moveAsideUnreadable = true);
    // The reason the last Load could not read the file; empty when it could.
    const std::string& UnreadableReason() const { return unreadableReason_; }
    // Saving. Changes are made on the collections directly; afterwards the window calls
    // MarkChanged and (re)starts a one-second single-shot timer whose timeout calls Save, so a
    // burst of changes is written once. Save is also called when the window closes.
    //
    // Save does nothing, and touches no file, when the signature is not Dirty. Otherwise, under
    // the lock file UsrSig.ezh.lock (waiting up to 10 seconds for another reader), it reads the
    // file again when another reader has written it since (its inode, size or time changed),
    // takes in what other readers of the publication wrote since this one last read
    // or wrote it (see MergeFromDisk in usg_merge.h: their new, changed and removed records; this
    // reader's removals stay removed; a new record of this reader whose ID another reader's new
    // record took moves to a free ID), stamps a new signature, writes the file through a
    // temporary file and a rename, and lets go of the lock. Every text is stored as usgStoreText
    // gives it (also in memory), so the file always reads back. Returns the path written:
    // UsrSig.ezh, or, when an unreadable file is in the way, a dated file beside it (the same
    // one for every later Save, reported through ui once) so that neither is lost. Throws
    // folia::Error naming the file when it cannot be written or locked; the changes then stay Dirty
    // for the next Save.
    //
    // Records keep their objects across a Save, so pointers into the collections stay valid; a
    // renumbered record's ID changes, so hold a record by pointer (or read its ID again) rather
    // than keep its ID across a Save. A record another reader removed is gone after the Save.
    std::string Save(UserInterface* ui);
    // Notes a change, so the next Save writes even when the records look as they were.
    void MarkChanged() { dirty_ = true; }
    // True when a record was added, changed or removed since the last Load or Save, or
    // MarkChanged was called. Compares the records in memory; touches no file.
    bool Dirty() const;
    // True when the last Save or Refresh took in records of another reader: the page on screen
    // should draw its annotations again.
    bool ChangedByOthers() const { return changedByOthers_; }
    // Takes in what other readers wrote since this one last read or wrote the file, as Save does,
    // without writing; changes made here stay Dirty. Cheap when nobody wrote the file (one stat).
    // For the window to call when it is activated or before it draws a page's annotations.
    // Returns ChangedByOthers().
    bool Refresh();

    // Which records of the shared file of earlier versions belong to this publication.
    using OwnPage = std::function<bool(const usgAnchor&)>;
    // Takes the records of the shared file <sharedFolder>/UsrSig.ezh that belong here into this
    // signature. With ownPage, those whose page it accepts (the file held the annotations of
    // every publication), whatever publication the file names; without, every record when the
    // file was made with this publication (its usgProjectFileName is the project file's name,
    // letter case aside), none otherwise. An unreadable file is left as it is. With persist,
    // this signature is saved and, under the shared file's lock, the shared file is renamed to
    // UsrSig-moved-<date>.ezh when nothing is left in it, else copied there and written again
    // with the records of other publications only (for them to take, and for the reader to list
    // and export); without, only the records in memory change (for looking, as in an export).
    // Records whose ID this signature holds get the next free ID. Returns the number of records
    // taken in. Throws folia::Error when the signature cannot be saved or the shared file moved.
    long TakeSharedRecords(const std::string& sharedFolder, UserInterface* ui, bool persist = true,
                           const OwnPage& ownPage = {});

    const std::string& FileName() const { return fileName_; }
    bool Loaded() const { return loaded_; }
    const std::vector<std::string>& LoadProblems() const { return problems_; }
    // Where an unreadable file was moved by the last Load; empty when none was.
    const std::string& MovedAsidePath() const { return movedAside_; }

  private:
    void Stamp();
    std::string ProjectFile() const;
    std::string WriteTo(const std::string& target) const;

    // Another signature on the same file (to merge what other readers wrote).
    usgUsrSig OnSameFile() const;

    std::string folder_;
    std::string fileName_;
    std::string projectFile_;
    std::vector<std::string> patterns_;
    bool patternsSet_ = false;
    bool loaded_ = false;
    bool keepUnreadable_ = false;  // an unreadable file is still in the way
    std::vector<std::string> problems_;
    std::string movedAside_;
    std::string unreadableReason_;
    std::string fileStamp_;    // the file as last read or written here (see FileStamp)
    std::string asideTarget_;  // where saves go while an unreadable file is in the way
    usgSnapshot base_;         // the records as last read or written
    bool dirty_ = false;
    bool changedByOthers_ = false;
};

// The pages of the publication whose library folder is given: a record belongs to it when its
// page file is there (letter case aside, inside the folder).
usgUsrSig::OwnPage PageOfPublication(const std::string& libraryFolder);

// The process-wide user signature, created by the project loader's step; nullptr before.
usgUsrSig* CurrentUserSignature();
// Ends the process-wide user signature without saving it (its project is closed); nullptr
// afterwards.
void ReleaseUserSignature();
// The step the project loader runs (ProjectLoadSteps::loadUserSignature): creates the process-wide
// user signature for the project and loads the user's annotations, reporting through ui.
std::function<void(const ProjectSettings&)> UserSignatureLoadStep(UserInterface* ui);

}  // namespace folia
