/*
 * String helpers that work on bytes, with ASCII-only case rules and character classes, plus two
 * that touch files: ReplaceInFile rewrites a file through WriteFileAtomically, and
 * UniqueTempFileName claims a new file with an exclusive create.
 */
#include "support/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/error.h"
#include "support/files.h"

namespace folia {

// The width counts the sign and only pads, never cuts: ZeroPad(-7, 4) gives "-" + "00" + "7" =
// "-007", and ZeroPad(12345, 4) gives "12345".
std::string ZeroPad(long number, int width) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    std::string sign = number < 0 ? "-" : "";
    int length = static_cast<int>(digits.size() + sign.size());
    if (length >= width) return sign + digits;
    return sign + std::string(width - length, '0') + digits;
}

std::string EnsureLeadingBackslash(const std::string& text) {
    if (text.empty() || text[0] == '\\') return text;
    return "\\" + text;
}

std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement) {
    // An empty pattern would match at every position without advancing, so the text comes back
    // unchanged.
    if (find.empty()) return text;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // The search resumes after each match in the source, so matches do not overlap and the
    // replacement is never searched again: ReplaceAll("aaa", "aa", "b") gives "ba".
    for (size_t hit; (hit = text.find(find, pos)) != std::string::npos; pos = hit + find.size()) {
        out.append(text, pos, hit - pos);
        out += replacement;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

bool ReplaceInFile(const std::string& path, const std::string& find,
                   const std::string& replacement) {
    if (!FileExists(path)) return false;
    // The file is rewritten even when nothing matched; true means only that it existed.
    WriteFileAtomically(path, ReplaceAll(ffgetFileAsString(path), find, replacement));
    return true;
}

std::string FileNameFromPath(const std::string& path, bool useSlash, bool stripTrailing) {
    std::string p = path;
    // One trailing separator of either kind is removed, but only the chosen one splits: with
    // useSlash, a\b/c/ gives c, and a\b comes back whole.
    if (stripTrailing && !p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    size_t sep = p.rfind(useSlash ? '/' : '\\');
    return sep == std::string::npos ? p : p.substr(sep + 1);
}

std::string CleanName(const std::string& text, bool allowBlanks, const std::string& extraAllowed) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // By default only ASCII letters and digits are kept, so each byte of a multi-byte UTF-8
        // character is dropped unless extraAllowed lists it.
        bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                    (allowBlanks && c == ' ') || extraAllowed.find(c) != std::string::npos;
        if (keep) out += c;
    }
    return out;
}

std::string UniqueTempFileName(const std::string& folder, const std::string& baseName,
                               const std::string& extension) {
    const std::string ext = extension.empty() ? "ezt" : extension;
    for (long n = 0;; ++n) {
        std::string name = baseName + ZeroPad(n, 4) + "." + ext;
        std::string path = JoinPath(folder, name);
        // O_EXCL makes the create fail with EEXIST when the name is taken, so two callers never
        // get the same name. The empty file, readable only by its owner, stays on disk to hold the
        // name, and n counts up from base0000.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw Error("Cannot create a file in the temporary folder " + folder + ": " +
                        std::strerror(errno));
    }
}

void SortPairsByKey(std::vector<std::pair<int32_t, std::string>>& pairs, long low, long high) {
    // high is inclusive. A range that is out of bounds or has fewer than two elements is left as
    // it is, and std::sort may reorder pairs with equal keys.
    if (low < 0 || high >= static_cast<long>(pairs.size()) || low >= high) return;
    std::sort(pairs.begin() + low, pairs.begin() + high + 1,
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::string TrimBlanks(const std::string& text) {
    // Only the blank ' ' is trimmed; tabs and line ends stay.
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

std::string ToUpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string ToLowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool EqualsIgnoreCaseAscii(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

std::string EscapeControlCharacters(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0xC2 && i + 1 < text.size() && text[i + 1] == '\x85') {
            out += "\\u0085";  // next line
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";  // line, paragraph separator
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace folia
