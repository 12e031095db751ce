/*
 * Turns a spine into the list of pages its full-text index is built from, and reads those pages
 * for the indexer. IndexPagesOfSpine walks the leaves in reading order and resolves each leaf to
 * its page file through LeafPagePath, which follows a page definition when the leaf's file is one.
 * Leaves that cannot be resolved are recorded as problems rather than stopping the walk.
 * ResultLeafReference and FindResultLeaf are a pair: the reference written into a result is later
 * turned back into its leaf. IndexSourceForSpineFile defers loading the spine until pages are
 * requested, and InitFullTextSearch hands that source to the search component once per spine.
 */
#include "search/spine_index_pages.h"

#include <unistd.h>

#include <unordered_set>

#include "search/stop_list.h"
#include "spine/leaf_file_path.h"
#include "spine/page_cipher.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "support/xml_document.h"

namespace folia {
namespace {

// The library-relative path of a leaf's file, with "/" separators.
std::string RelativeLeafAddress(const ezLeaf& leaf) {
    // Backslashes become "/" and outer slashes are trimmed, so a root of "\docs\" with page
    // "a.htm" gives "docs/a.htm", and an empty root gives just the page name.
    std::string folder = ReplaceAll(leaf.RelativeRoot(), "\\", "/");
    while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    std::string name = ReplaceAll(leaf.PageName(), "\\", "/");
    return folder.empty() ? name : folder + "/" + name;
}

struct LeafPage {
    std::string path;
    bool enciphered = false;  // its page definition says the page is stored enciphered
};

// The page file a leaf shows: the page its definition names, or the leaf's file itself when
// it is not a page definition.
LeafPage LeafPagePath(const std::string& libraryFolder, const ezLeaf& leaf) {
    const std::string file = LeafFilePath(libraryFolder, leaf);
    // Any extension other than "ezc" (ASCII case ignored) is the page itself, and its definition
    // marks nothing as enciphered.
    if (!EqualsIgnoreCaseAscii(GetFileExtension(file), "ezc")) return {file};
    if (!FileExists(file)) throw Error("The page definition " + file + " does not exist");
    XmlDocument doc = xLoadXML(file, nullptr);
    if (doc.Empty()) throw Error("The page definition " + file + " cannot be read");
    const std::string name = xGetNodeText(doc.Root(), "AssociatedHTMLfileName");
    if (name.empty())
        throw Error("The page definition " + file + " names no page (AssociatedHTMLfileName)");
    // The flag is set only when assocEncrypted, trimmed, equals "True" ignoring ASCII case; any
    // other value, or none, means the page is stored plain.
    return {LibraryFilePath(libraryFolder, xGetNodeText(doc.Root(), "AssociatedHTMLrelativePath"),
                            name),
            EqualsIgnoreCaseAscii(TrimBlanks(xGetNodeText(doc.Root(), "assocEncrypted")), "True")};
}

}  // namespace

std::string ResultLeafReference(const ezSpine& spine, const ezLeaf& leaf) {
    if (!leaf.key().empty()) {
        ezLeafPtr found = spine.LeafByKey(leaf.key());
        // A key shared by several leaves finds only one of them; comparing addresses sends the
        // other leaves to the ID form, so the reference leads back to this leaf.
        if (found.get() == &leaf) return leaf.key();
    }
    return "-%-" + leaf.ID();
}

ezLeafPtr FindResultLeaf(const ezSpine& spine, const std::string& reference) {
    if (StartsWith(reference, "-%-")) {
        // An ID part that does not parse finds no leaf; otherwise the first leaf visited with that
        // numeric ID wins.
        auto id = ParseLong(reference.substr(3));
        if (!id) return nullptr;
        ezLeafPtr found;
        spine.ForEachLeaf([&](const ezLeafPtr& leaf) {
            if (!found && leaf->NumericID() == *id) found = leaf;
        });
        return found;
    }
    return spine.LeafByKey(reference);
}

SpineIndexPages IndexPagesOfSpine(const ezSpine& spine, const std::string& libraryFolder) {
    SpineIndexPages result;
    std::unordered_set<std::string> seen;
    const std::string spineFile = spine.FileName();
    for (const ezLeafPtr& leaf : spine.AllLeavesInOrder()) {
        LeafPage leafPage;
        try {
            leafPage = LeafPagePath(libraryFolder, *leaf);
        } catch (const Error& e) {
            // The leaf's ID and name are reported, and the leaf is skipped, so one broken page
            // definition does not stop the listing.
            result.problems.push_back("Leaf " + leaf->ID() + " (" + leaf->Name() +
                                      "): " + e.what());
            continue;
        }
        // Leaves showing the same page file share one entry; only the first in reading order
        // supplies its address, title and reference.
        if (!seen.insert(leafPage.path).second) continue;
        IndexPage page;
        page.address = RelativeLeafAddress(*leaf);
        page.title = leaf->Name();
        page.spineFile = spineFile;
        page.leafReference = ResultLeafReference(spine, *leaf);
        page.pagePath = leafPage.path;
        // A page counts as enciphered when the whole spine is or when its own definition says so.
        page.enciphered = spine.Encrypted() || leafPage.enciphered;
        result.pages.push_back(std::move(page));
    }
    return result;
}

std::string ReadIndexPage(const IndexPage& page) {
    if (!FileExists(page.pagePath)) throw Error("The page " + page.pagePath + " does not exist");
    PageCipherState state = GetPageCipherState(page.pagePath);
    if (state == PageCipherState::Plain) return ffgetFileAsString(page.pagePath);
    if (state == PageCipherState::OtherKey)
        throw Error("The page " + page.pagePath + " is enciphered with another key");
    // The deciphered copy is unlinked on failure and right after reading, so no plain copy is left
    // behind.
    const std::string copy = GetTempFileName("folia-fts");
    if (copy.empty()) throw Error("No temporary file for deciphering " + page.pagePath);
    try {
        DecipherCopy(page.pagePath, copy);
    } catch (...) {
        ::unlink(copy.c_str());
        throw;
    }
    std::string bytes = ffgetFileAsString(copy);
    ::unlink(copy.c_str());
    return bytes;
}

IndexSource IndexSourceForSpineFile(const std::string& spineFilePath,
                                    const std::string& libraryFolder) {
    IndexSource source;
    source.spineFilePath = spineFilePath;
    // The spine is loaded afresh from its file on every call, so the pages reflect the file at
    // build time; problems are dropped here.
    source.pages = [spineFilePath, libraryFolder]() {
        ezSpine spine;
        spine.SetLibraryFolder(libraryFolder);
        spine.Load(spineFilePath);
        return IndexPagesOfSpine(spine, libraryFolder).pages;
    };
    source.reader = ReadIndexPage;
    return source;
}

void InitFullTextSearch(const ezSpine& spine, FullTextSearch& search) {
    // An already started search, or a spine never saved to a file, leaves everything untouched.
    if (search.SearchInitialised || spine.FileName().empty()) return;
    LoadStopList();
    search.SearchInitialised = true;
    const std::string libraryFolder =
        spine.LibraryFolder().empty() ? CurrentProject().LibraryFolder : spine.LibraryFolder();
    const std::string cache =
        SearchCacheFolder(UserFolders::FromEnvironment().cache, libraryFolder);
    search.LoadIndex(GetBaseName(spine.FileName()), libraryFolder, cache,
                     IndexSourceForSpineFile(spine.FilePath(), libraryFolder));
}

}  // namespace folia
