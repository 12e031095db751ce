#pragma once
// The course's language: chosen from the name of the publication's folder ("lrn" English,
// "frq" French, any other name Spanish) unless the reader chose one, and the texts that
// follow from it.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace folia {

struct dmrLanguage {
    std::string language;  // "english", "french" or "spanish"
    std::string folder;    // "ezEnglish", "ezFrench" or "ezSpanish"
};

// By the folder name, compared in lower case.
dmrLanguage LanguageFromFolderName(const std::string& folderName);
// By a language the reader names: "english", "french", "spanish" (or "en", "fr", "es"), in any
// letter case; an empty language for any other text.
dmrLanguage LanguageByName(const std::string& name);
// The language of a course in rootFolder: the reader's choice (command line, then the setting
// [Course] Language of the reader settings) when it names a language, else the folder rule.
dmrLanguage ChooseCourseLanguage(const std::string& rootFolder);
// The command line's choice of language ("" for none); set once at start-up.
void SetCourseLanguageOption(const std::string& name);
const std::string& CourseLanguageOption();

// "Loading LRN...", "chargement en cours..." or "cargando en memoria...".
std::string LoadingText(const std::string& language);
// The program-wide wait word: "attendre", "espere", or "" (English keeps the default).
std::string WaitWord(const std::string& language);
// The toolbar captions the runtime sets (key, caption); none for English.
std::vector<std::pair<std::string, std::string>> ToolbarCaptions(const std::string& language);
// The heading of the course's search results page.
std::string SearchResultsTitle(const std::string& language);
// "1 chapter found", "3 chapters found" (and the French and Spanish forms).
std::string ChaptersFoundText(const std::string& language, size_t count);
// What the results page says when nothing matches: the reader's "No Results Found" in English.
std::string NoResultsText(const std::string& language);
// The main window's caption: "FRQBilan", "SPQBalance", or "" (English keeps its caption).
std::string WindowCaption(const std::string& language);

}  // namespace folia
