#pragma once
// Where a publication's annotations are kept: one user signature per publication, in a folder of
// the user signature folder named by a key that does not depend on where the publication is
// mounted, so a CD-ROM or a copied folder finds its notes again under another path.

#include <string>

namespace folia {

struct ProjectSettings;

// "<name>-<hash>": <name> is the project file's name in lower case without its folder, with
// every character other than a letter, digit, ".", "-" or "_" written as "_" (at most 40
// characters); <hash> is 16 hexadecimal digits of the 64-bit FNV-1a hash of that lower-case file
// name, a line feed and the publication's title (ezpName). Letter case is left out of the file
// name because file systems of CD-ROMs may show it in capitals.
std::string usgPublicationKey(const ProjectSettings& project);

// The folder of the publication's UsrSig.ezh: <user signature folder>/<key>. An empty
// userSignatureFolder means the user signature folder of the user folders in the environment.
std::string usgPublicationFolder(const ProjectSettings& project,
                                 const std::string& userSignatureFolder = {});

}  // namespace folia
