/*
 * Derives a publication's storage key from its project file name and title, and joins that key
 * onto the user signature folder to give the folder its annotations live in.
 */
#include "annotations/usg_publication.h"

#include <cstdint>
#include <cstdio>

#include "startup/project_settings.h"
#include "support/files.h"
#include "support/text.h"
#include "support/user_folders.h"

namespace folia {

std::string usgPublicationKey(const ProjectSettings& project) {
    // Lower-casing comes before both the hash and the name, so PROJ.EZP and proj.ezp give one key.
    const std::string fileName = ToLowerAscii(GetFileName(project.ProjectFile, true, true));
    uint64_t hash = 14695981039346656037ull;
    for (char c : fileName + "\n" + project.Name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    std::string name;
    for (char c : fileName) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        name += plain ? c : '_';
        // The name stops at 40 characters, but the hash covers the full file name, so names that
        // differ only after that point still give different keys.
        if (name.size() == 40) break;
    }
    // A leading "_" keeps the name from being empty or starting with a dot.
    if (name.empty() || name[0] == '.') name = std::string("_") + name;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return name + "-" + digits;
}

std::string usgPublicationFolder(const ProjectSettings& project,
                                 const std::string& userSignatureFolder) {
    const std::string base = userSignatureFolder.empty()
                                 ? UserFolders::FromEnvironment().UserSignatureFolder()
                                 : userSignatureFolder;
    return JoinPath(base, usgPublicationKey(project));
}

}  // namespace folia
