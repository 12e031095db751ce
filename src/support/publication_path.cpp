#include "support/publication_path.h"

#include <filesystem>
#include <vector>

#include "support/error.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Appends one component to an existing folder, using the entry of another case when the exact
// one does not exist.
std::string AppendComponent(const std::string& folder, const std::string& name, bool& exists) {
    std::string exact = (folder == "/" ? "" : folder) + "/" + name;
    std::error_code ec;
    if (!exists) return exact;
    if (fs::exists(exact, ec)) return exact;
    const std::string lower = ToLowerAscii(name);
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "/" : folder, ec)) {
        std::string candidate = entry.path().filename().string();
        if (ToLowerAscii(candidate) == lower)
            return (folder == "/" ? "" : folder) + "/" + candidate;
    }
    exists = false;
    return exact;
}

}  // namespace

std::string FindCaseInsensitive(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath[0] != '/') return absolutePath;
    std::string result = "/";
    bool exists = true;
    for (const auto& part : SplitComponents(absolutePath)) {
        if (part == ".") continue;
        result = AppendComponent(result, part, exists);
    }
    return result;
}

std::string NormalisePublicationPath(const std::string& path) {
    std::string p = ReplaceAll(path, "\\", "/");
    return FindCaseInsensitive(p);
}

bool IsInsideFolder(const std::string& root, const std::string& path) {
    fs::path r = fs::path(root).lexically_normal();
    fs::path p = fs::path(path).lexically_normal();
    std::string rs = r.string(), ps = p.string();
    while (rs.size() > 1 && rs.back() == '/') rs.pop_back();
    while (ps.size() > 1 && ps.back() == '/') ps.pop_back();
    return ps == rs || StartsWith(ps, rs == "/" ? rs : rs + "/");
}

std::string ResolvePublicationPath(const std::string& root, const std::string& relative) {
    if (HasDriveLetter(relative))
        throw Error("The path \"" + relative + "\" is absolute; it must lie inside " + root);
    std::vector<std::string> kept;
    for (const auto& part : SplitComponents(relative)) {
        if (part == ".") continue;
        if (part == "..") {
            if (kept.empty()) throw Error("The path \"" + relative + "\" leads outside " + root);
            kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string result = root;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    bool exists = fs::exists(result);
    for (const auto& part : kept) result = AppendComponent(result, part, exists);
    return result;
}

}  // namespace folia
