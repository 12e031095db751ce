// W3C Web Annotations taken in by usersig import: any JSON, then the records written out again
// and read back.

#include <string>
#include <vector>

#include "annotations/usg_web_annotation.h"
#include "support/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> problems;
    try {
        folia::usgRecords records = folia::ReadWebAnnotations(
            std::string(reinterpret_cast<const char*>(data), size), "input.jsonld", problems);
        folia::ReadWebAnnotations(folia::ExportWebAnnotations(records, "again"), "again", problems);
    } catch (const folia::Error&) {
    }
    return 0;
}
