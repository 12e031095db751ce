#pragma once
// Publication text is bytes in the project's single-byte code page (default windows-1252).

#include <string>

namespace folia {

inline constexpr const char* kDefaultCodePage = "windows-1252";

// The code page in force for publication text; changes it for the whole process.
const std::string& ProjectCodePage();
void SetProjectCodePage(const std::string& name);

bool IsValidUtf8(const std::string& bytes);
// Converts bytes in the code page to UTF-8 (bytes with no mapping become U+FFFD).
std::string CodePageToUtf8(const std::string& bytes,
                           const std::string& codePage = ProjectCodePage());
// Converts UTF-8 to the code page (characters with no mapping become "?").
std::string Utf8ToCodePage(const std::string& utf8,
                           const std::string& codePage = ProjectCodePage());
// Page text as UTF-8: valid UTF-8 stays as it is, anything else is read in the code page.
std::string PageTextToUtf8(const std::string& bytes);

}  // namespace folia
