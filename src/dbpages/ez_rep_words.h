#pragma once
// The replacement words of a project (config/repWords.ezh): "from|to" entries separated by ",",
// applied word by word to form values that ask for it.

#include <string>
#include <vector>

namespace folia {

struct ProjectSettings;

inline constexpr const char* kReplacementWordsFile = "repWords.ezh";

class ezRepWords {
  public:
    // Reads the file (publication text in the project's code page, or UTF-8); a missing file
    // leaves the lists as they are. Nothing is trimmed.
    void Load(const std::string& path);
    // Parses the file's text.
    void LoadText(const std::string& text);
    // Replaces each blank-separated word; replacements chain in list order, never loop back.
    std::string Apply(const std::string& text) const;

    const std::vector<std::string>& FromWords() const { return from_; }
    const std::vector<std::string>& ToWords() const { return to_; }

  private:
    std::vector<std::string> from_;
    std::vector<std::string> to_;
};

// The replacement words of the open project.
const ezRepWords& CurrentRepWords();
// Reads them from the project's config folder (the project loader's replacement-words step).
void LoadReplacementWords(const ProjectSettings& project);

}  // namespace folia
