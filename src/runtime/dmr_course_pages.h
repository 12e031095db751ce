#pragma once
// The pages of a course: chapter pages from the course document "lrnbs.xml", the progress page
// from "progress.xml", and the answers the reader types into the progress page.
//
// The publication is only read. Generated pages go to the output folder (the reader's temporary
// folder); the answers go to the reader's own progress file, which starts as a copy of the
// publication's "progress.xml" the first time answers are stored.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/dmr_course_search.h"
#include "runtime/dmr_language.h"
#include "support/xml_document.h"

namespace folia {

class UserInterface;

struct dmrCourseFolders {
    std::string dmrRoot;       // the publication's dmrroot folder
    std::string outputFolder;  // where generated pages are written
    std::string answersFile;   // the reader's progress file for this publication
};

// The reader's progress file of the course in rootFolder, in the per-user data folder dataFolder:
// one file per publication, named after the publication's folder and its real path.
std::string CourseAnswersFile(const std::string& dataFolder, const std::string& rootFolder);

// The META element that starts every generated page.
inline constexpr const char* kGeneratedPageMeta =
    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">";

class dmrCoursePages {
  public:
    dmrCoursePages(dmrCourseFolders folders, dmrLanguage language, UserInterface* ui);

    // Loads "lrnbs.xml"; a parse error is reported with the title "LRN load error". False when
    // the document is missing or does not parse.
    bool LoadCourse();
    const XmlDocument& Course() const { return course_; }

    // Builds the page of a chapter: "showchapter.xsl" for mode "questions", "chanswer.xsl" for
    // any other mode, with the parameters mode, imgroot and lang, on the chapter's node for the
    // language. Written to "<language>/showchapter.htm" in the output folder, or with toc to
    // "fr_toc.htm". Returns the page's path. Throws folia::Error naming the file at fault.
    std::string BuildChapterPage(const std::string& mode, const std::string& chapter, bool toc);
    // Builds "showprogress.htm" from the progress document and "showprogress.xsl". Throws
    // folia::Error naming the file at fault.
    std::string BuildProgressPage();
    // Stores the page's answers: for each row of the progress document, the values of the
    // input elements "col4_", "col6_" and "col7_" + the row's id (value(id) is empty when the
    // page has no such element; the stored answer then stays). Throws folia::Error when the
    // progress file cannot be written.
    void StoreAnswers(const std::function<std::optional<std::string>(const std::string&)>& value);
    // Builds "searchresults.htm" in the output folder, in the course's language: the criteria,
    // the number of chapters found ("No Results Found" when none) and one link per chapter
    // (urls[i] for hits[i]) with its context. Returns the page's path.
    std::string BuildSearchResultsPage(const std::string& criteria,
                                       const std::vector<dmrCourseHit>& hits,
                                       const std::vector<std::string>& urls);
    // The path of the progress page once built.
    std::string ProgressPagePath() const;
    // The progress document: the reader's file when it exists, else the publication's.
    XmlDocument LoadProgress() const;

    const dmrCourseFolders& Folders() const { return folders_; }
    // "<dmrroot>/<language>/": the folder of the language's pictures.
    std::string ImageRoot() const;

  private:
    std::string WritePage(const std::string& path, const std::string& baseFolder,
                          const std::string& body) const;

    dmrCourseFolders folders_;
    dmrLanguage language_;
    UserInterface* ui_;
    XmlDocument course_;
};

}  // namespace folia
