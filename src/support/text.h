#pragma once
// Text and file-name helpers shared by the subsystems.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folia {

std::string ZeroPad(long number, int width);
std::string EnsureLeadingBackslash(const std::string& text);
std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement);
bool ReplaceInFile(const std::string& path, const std::string& find,
                   const std::string& replacement);
std::string FileNameFromPath(const std::string& path, bool useSlash, bool stripTrailing);
std::string CleanName(const std::string& text, bool allowBlanks, const std::string& extraAllowed);
// Creates the first free file base + ZeroPad(n, 4) + "." + extension in folder with an
// exclusive create and returns its name (without the folder). An empty extension means "ezt".
// Throws folia::Error when the folder cannot be written.
std::string UniqueTempFileName(const std::string& folder, const std::string& baseName,
                               const std::string& extension);
void SortPairsByKey(std::vector<std::pair<int32_t, std::string>>& pairs, long low, long high);

std::string TrimBlanks(const std::string& text);
std::string ToUpperAscii(std::string text);
std::string ToLowerAscii(std::string text);
bool EqualsIgnoreCaseAscii(const std::string& a, const std::string& b);
bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::string& text, const std::string& suffix);
// The text on one line: line breaks, tabs and the other control characters written as escapes
// ("\n", "\r", "\t", "\x1B"; the Unicode line separators as "\u2028" ...), so a value taken from
// outside cannot start a line of its own in a log.
std::string EscapeControlCharacters(const std::string& text);
// Appends text with the HTML markup characters (& < > " ') written as references, for element
// content and quoted attribute values alike.
void AppendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace folia
