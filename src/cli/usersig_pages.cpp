/*
 * Builds the list of a publication's pages from every spine in its library folder, together with a
 * reader that loads a page's text when asked. For each spine, IndexPagesOfSpine gives the page
 * files keyed by leaf reference. Collector then walks the top-level leaves and then the branches
 * depth first, keeping one page per distinct page reference and relative root. The files map is
 * shared with the returned reader so that it can find each page's file later. Spines that fail to
 * load are recorded in problems and skipped.
 */
#include "cli/usersig_pages.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

#include "annotations/usg_text.h"
#include "search/spine_index_pages.h"
#include "spine/ez_branch.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace folia::cli {
namespace {

struct Collector {
    const ezSpine& spine;
    std::unordered_map<std::string, IndexPage> byLeaf;  // leaf reference -> its page
    std::vector<usgPage>& pages;
    std::map<std::string, IndexPage>& files;  // page reference and root -> its page file
    std::vector<std::string> branches;

    // A leaf missing from byLeaf has no page file of its own. A leaf whose page reference and root
    // are already in files, from this spine or an earlier one, is skipped so that each page
    // appears only once.
    void Leaf(const ezLeaf& leaf) {
        auto it = byLeaf.find(ResultLeafReference(spine, leaf));
        if (it == byLeaf.end()) return;  // its page file is an earlier leaf's
        const std::string ref =
            usgStoreText(leaf.PageName()) + '\n' + usgStoreText(leaf.RelativeRoot());
        if (!files.emplace(ref, it->second).second) return;
        FileTime modified{};
        usgPage page;
        page.PageRef = leaf.PageName();
        page.PageRelRoot = leaf.RelativeRoot();
        // Version stays unset when the file's modification date cannot be read.
        if (FileDateModified(it->second.pagePath, modified))
            page.Version = usgDateTime::FromFileTime(modified);
        // branches is copied here, so each page keeps the branch path in force when it was
        // reached.
        page.Place = {leaf.Name(), leaf.key(), branches};
        pages.push_back(std::move(page));
    }
    // The push and pop keep branches equal to the path from the top branch down to the one being
    // walked. Leaves are visited before child branches.
    void Branch(const ezBranch& branch) {
        branches.push_back(branch.Name());
        for (const auto& leaf : branch.Leaves()) Leaf(*leaf);
        for (const auto& child : branch.ChildBranches()) Branch(*child);
        branches.pop_back();
    }
};

}  // namespace

std::unique_ptr<usgPublicationPages> ReadPublicationPages(const ProjectSettings& project,
                                                          std::vector<std::string>& problems) {
    std::vector<usgPage> pages;
    auto files = std::make_shared<std::map<std::string, IndexPage>>();
    for (const auto& name : ListFiles(project.LibraryFolder)) {
        // Only .ezs files are treated as spines, and the extension comparison ignores ASCII case.
        if (!EqualsIgnoreCaseAscii(GetFileExtension(name), "ezs")) continue;
        ezSpine spine;
        spine.SetLibraryFolder(project.LibraryFolder);
        try {
            spine.Load(JoinPath(project.LibraryFolder, name));
        } catch (const Error& e) {
            problems.push_back(e.what());
            continue;
        }
        SpineIndexPages found = IndexPagesOfSpine(spine, project.LibraryFolder);
        problems.insert(problems.end(), found.problems.begin(), found.problems.end());
        // Collector refers to the same pages vector and files map for every spine, so duplicates
        // are dropped across all spines. Only byLeaf and branches start empty for each spine.
        Collector c{spine, {}, pages, *files, {}};
        for (IndexPage& page : found.pages) c.byLeaf.emplace(page.leafReference, std::move(page));
        for (const auto& leaf : spine.Leaves()) c.Leaf(*leaf);
        for (const auto& branch : spine.Branches()) c.Branch(*branch);
    }
    // The reader captures the shared_ptr, so files outlives this function. Reading a page that is
    // not in the map throws an Error.
    return std::make_unique<usgPublicationPages>(std::move(pages), [files](const usgPage& page) {
        auto it = files->find(page.PageRef + '\n' + page.PageRelRoot);
        if (it == files->end()) throw Error("The page " + page.PageRef + " is not in the spine");
        return ReadIndexPage(it->second);
    });
}

}  // namespace folia::cli
