#pragma once
// The user signature: the reader's notes, highlights, bookmarks, bookmark groups and colour sets,
// kept per user in UsrSig.ezh of the user signature folder.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/usg_bookmarks.h"
#include "annotations/usg_color_sets.h"
#include "annotations/usg_date_time.h"
#include "annotations/usg_highlights.h"
#include "annotations/usg_notes.h"

namespace folia {

class UserInterface;
struct ProjectSettings;

inline constexpr const char* kUserSignatureFileName = "UsrSig.ezh";

class usgUsrSig {
  public:
    // folder: the folder of UsrSig.ezh; empty means the user signature folder of the user folders
    // in the environment.
    explicit usgUsrSig(std::string folder = {});

    // The store of one publication (see usg_publication.h): a signature on
    // <userSignatureFolder>/<publication key>/UsrSig.ezh, stamped with the project file at its
    // first save. Nothing is read yet; call Load. An empty userSignatureFolder means the user
    // signature folder of the user folders in the environment.
    static std::unique_ptr<usgUsrSig> ForPublication(const ProjectSettings& project,
                                                     const std::string& userSignatureFolder = {});

    usgDateTime DateCreated;
    std::string ProjectFileName;
    usgDateTime ProjectVersion;

    usgHighlights& Highlights() { return highlights_; }
    usgNotes& Notes() { return notes_; }
    usgBookmarks& Bookmarks() { return bookmarks_; }
    usgBookmarkGroups& BookmarkGroups() { return groups_; }
    usgColorSets& ColorSets() { return colorSets_; }
    const usgHighlights& Highlights() const { return highlights_; }
    const usgNotes& Notes() const { return notes_; }
    const usgBookmarks& Bookmarks() const { return bookmarks_; }
    const usgBookmarkGroups& BookmarkGroups() const { return groups_; }
    const usgColorSets& ColorSets() const { return colorSets_; }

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
    // Writes the file through a temporary file and a rename, stamping a new signature first.
    // Returns the path written: UsrSig.ezh, or, when an unreadable file could not be moved aside,
    // a dated file beside it (reported through ui) so that neither is lost. Throws folia::Error
    // naming the file when it cannot be written.
    std::string Save(UserInterface* ui);

    const std::string& FileName() const { return fileName_; }
    bool Loaded() const { return loaded_; }
    const std::vector<std::string>& LoadProblems() const { return problems_; }
    // Where an unreadable file was moved by the last Load; empty when none was.
    const std::string& MovedAsidePath() const { return movedAside_; }

  private:
    void Stamp();

    usgHighlights highlights_;
    usgNotes notes_;
    usgBookmarks bookmarks_;
    usgBookmarkGroups groups_;
    usgColorSets colorSets_;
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
};

// The process-wide user signature, created by the project loader's step; nullptr before.
usgUsrSig* CurrentUserSignature();
// The step the project loader runs (ProjectLoadSteps::loadUserSignature): creates the process-wide
// user signature for the project and loads the user's annotations, reporting through ui.
std::function<void(const ProjectSettings&)> UserSignatureLoadStep(UserInterface* ui);

}  // namespace folia
