#pragma once
// The pictures a page shows, as the enciphering pass needs them.

#include <string>
#include <vector>

namespace folia {

// The src of every IMG element of an HTML page, in document order, without the pseudo-host
// prefix of relative links and without query or fragment. Sources that point elsewhere (other
// hosts, data: addresses, absolute paths) are left out, and each source is listed once.
std::vector<std::string> PageImageSources(const std::string& html);

}  // namespace folia
