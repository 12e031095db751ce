#pragma once
// Parts of addresses and file names as the browser object reads them.

#include <string>

namespace folia {

// The part of an address after its last "/".
inline std::string LastSegment(const std::string& url) {
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// The address without its query and fragment.
inline std::string AddressPath(const std::string& url) {
    size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

// The file extension of an address (after the last "." of its last segment), as written.
inline std::string AddressExtension(const std::string& url) {
    std::string segment = LastSegment(AddressPath(url));
    size_t dot = segment.rfind('.');
    return dot == std::string::npos ? std::string() : segment.substr(dot + 1);
}

// The folder part of a path ("" without one).
inline std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A file name without its extension.
inline std::string BaseNameOf(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

}  // namespace folia
