/*
 * Maps a course to one of three languages and returns the runtime texts for that language.
 * ChooseCourseLanguage checks three sources in order: the command-line option (kept in a
 * function-local string), then the reader settings, then the name of the course folder. The other
 * functions take the resulting language string. They return fixed French or Spanish texts, and
 * English or an empty result for any other string.
 */
#include "runtime/dmr_language.h"

#include "search/full_text_results_page.h"
#include "support/files.h"
#include "support/reader_settings.h"
#include "support/text.h"

namespace folia {

namespace {

const dmrLanguage kEnglish{"english", "ezEnglish"};
const dmrLanguage kFrench{"french", "ezFrench"};
const dmrLanguage kSpanish{"spanish", "ezSpanish"};

// The string is constructed on first call, so SetCourseLanguageOption and CourseLanguageOption
// share it without depending on the order in which globals are initialised.
std::string& LanguageOption() {
    static std::string option;
    return option;
}

}  // namespace

dmrLanguage LanguageFromFolderName(const std::string& folderName) {
    std::string name = ToLowerAscii(folderName);
    if (name == "lrn") return kEnglish;
    if (name == "frq") return kFrench;
    // Any other name, an empty one included, falls to Spanish.
    return kSpanish;
}

dmrLanguage LanguageByName(const std::string& name) {
    std::string n = ToLowerAscii(TrimBlanks(name));
    if (n == "english" || n == "en") return kEnglish;
    if (n == "french" || n == "fr") return kFrench;
    if (n == "spanish" || n == "es") return kSpanish;
    // An empty language is the "no choice" signal that ChooseCourseLanguage tests for.
    return {};
}

dmrLanguage ChooseCourseLanguage(const std::string& rootFolder) {
    dmrLanguage chosen = LanguageByName(CourseLanguageOption());
    if (chosen.language.empty()) {
        chosen = LanguageByName(ReaderSettings::Instance().Get("Course", "Language", ""));
    }
    if (!chosen.language.empty()) return chosen;
    // Trailing slashes are stripped so that "/courses/frq/" yields the folder name "frq". A lone
    // "/" is kept rather than emptied.
    std::string folder = rootFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return LanguageFromFolderName(GetFileName(folder, true));
}

void SetCourseLanguageOption(const std::string& name) {
    LanguageOption() = name;
}

const std::string& CourseLanguageOption() {
    return LanguageOption();
}

std::string LoadingText(const std::string& language) {
    if (language == "french") return "chargement en cours...";
    if (language == "spanish") return "cargando en memoria...";
    // Any other language, "" included, gets the English text.
    return "Loading LRN...";
}

std::string WaitWord(const std::string& language) {
    if (language == "french") return "attendre";
    if (language == "spanish") return "espere";
    return std::string();
}

std::vector<std::pair<std::string, std::string>> ToolbarCaptions(const std::string& language) {
    if (language == "french") {
        // The t7m1 caption is split into separate literals because a hex escape takes every
        // following hex digit, so "\xA9c" would be read as one escape.
        return {{"t10m1", "Accueil"},
                {"t9m1", "Table des mati\xC3\xA8res"},
                {"t11m1", "Imprimer"},
                {"t12m1", "Aide"},
                {"t7m1",
                 "Pr\xC3\xA9"
                 "c\xC3\xA9"
                 "dent"},
                {"t8m1", "Suivant"},
                {"t13m1", "Contr\xC3\xB4le"}};
    }
    if (language == "spanish") {
        return {{"t10m1", "Inicio"},
                {"t9m1", "Indice"},
                {"t11m1", "Imprimir"},
                {"t12m1", "Ayuda"},
                {"t7m1", "    Atr\xC3\xA1s    "},
                {"t8m1", "Siguiente"},
                {"t13m1", "Control"}};
    }
    return {};
}

std::string SearchResultsTitle(const std::string& language) {
    if (language == "french") return "R\xC3\xA9sultats de la recherche";
    if (language == "spanish") return "Resultados de la b\xC3\xBAsqueda";
    return "Search results";
}

std::string ChaptersFoundText(const std::string& language, size_t count) {
    const std::string n = std::to_string(count);
    // Only exactly one is singular, so a count of 0 gives "0 chapters found".
    const bool one = count == 1;
    if (language == "french") {
        return n + (one ? " chapitre trouv\xC3\xA9" : " chapitres trouv\xC3\xA9s");
    }
    if (language == "spanish") {
        return n + (one ? " cap\xC3\xADtulo encontrado" : " cap\xC3\xADtulos encontrados");
    }
    return n + (one ? " chapter found" : " chapters found");
}

std::string NoResultsText(const std::string& language) {
    if (language == "french") return "Aucun r\xC3\xA9sultat";
    if (language == "spanish") return "No se encontraron resultados";
    // English reuses the results page's own constant rather than a text of its own.
    return kNoResultsFound;
}

std::string WindowCaption(const std::string& language) {
    if (language == "french") return "FRQBilan";
    if (language == "spanish") return "SPQBalance";
    return std::string();
}

}  // namespace folia
