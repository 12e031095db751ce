// Course documents and their style sheets: the input is a course document, a line "@@@@", and a
// style sheet. Whatever they hold, a built page never carries the text of a file outside the
// course folder (a secret file beside it, reachable by name, by "..", through a symbolic link).

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "runtime/dmr_course_pages.h"
#include "support/error.h"
#include "support/files.h"
#include "support/user_interface.h"

namespace {

constexpr const char* kSecret = "FUZZ-OUTSIDE-SECRET";

const std::string& CourseFolder() {
    static const std::string root = [] {
        const std::string scratch = folia::fuzz::ScratchFolder();
        const std::string secret = "<s>" + std::string(kSecret) + "</s>";
        folia::fuzz::WriteInput("outside/secret.xml",
                                reinterpret_cast<const uint8_t*>(secret.data()), secret.size());
        folia::fuzz::WriteInput("course/dmrroot/own.xml", reinterpret_cast<const uint8_t*>("<o/>"),
                                4);
        if (::symlink((scratch + "/outside").c_str(), (scratch + "/course/dmrroot/out").c_str()) !=
                0 ||
            ::symlink("/", (scratch + "/course/dmrroot/r").c_str()) != 0)
            std::abort();
        folia::CreateFolder(scratch + "/course/out");
        return scratch + "/course";
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string root = CourseFolder();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n@@@@\n");
    const std::string course = input.substr(0, split);
    const std::string sheet = split == std::string::npos ? std::string() : input.substr(split + 6);
    folia::fuzz::WriteInput("course/dmrroot/lrnbs.xml",
                            reinterpret_cast<const uint8_t*>(course.data()), course.size());
    folia::fuzz::WriteInput("course/dmrroot/showchapter.xsl",
                            reinterpret_cast<const uint8_t*>(sheet.data()), sheet.size());
    folia::SilentUserInterface ui;
    folia::dmrCoursePages pages({root + "/dmrroot", root + "/out", root + "/answers.xml"},
                                folia::dmrLanguage{"english", "ezEnglish"}, &ui);
    if (!pages.LoadCourse()) return 0;
    for (const char* chapter : {"1", "2"}) {
        try {
            const std::string page = pages.BuildChapterPage("questions", chapter, false);
            if (folia::ffgetFileAsString(page).find(kSecret) != std::string::npos) std::abort();
        } catch (const folia::Error&) {
        }
    }
    return 0;
}
