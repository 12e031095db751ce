// The spine check of folia-tool check: every spine file of the library folder (where the reader
// loads spines from) and of the config folder (where the reader only looks for one to offer the
// full-text search), every page definition their leaves name, and the pages those name; and the
// project's start page, search page and style sheet name.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_registry.h"
#include "dbpages/ezc_object.h"
#include "spine/cipher_journal.h"
#include "spine/ez_spine.h"
#include "spine/leaf_file_path.h"
#include "spine/page_cipher.h"
#include "spine/spine_audit.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"
#include "support/xml_document.h"

namespace folia::cli {
namespace {

// Keeps the first message shown while a file is read (parse error reports).
class CollectingUserInterface : public SilentUserInterface {
  public:
    // Each message text is appended rather than shown, and Ok is returned so reading goes on
    // without a prompt. CheckDefinition reports only messages.front() and treats any message at
    // all as a failed read.
    MessageResult ShowMessage(const std::string& text, const std::string&, MessageButtons,
                              MessageIcon) override {
        messages.push_back(text);
        return MessageResult::Ok;
    }
    std::vector<std::string> messages;
};

// Keeps the names, as ListFiles gives them, whose lower-cased extension is "ezs", so "Main.EZS"
// counts. A missing folder gives an empty list, and Run then checks nothing there without
// reporting a problem.
std::vector<std::string> SpineFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (!FolderExists(folder)) return names;
    for (const auto& name : ListFiles(folder))
        if (ToLowerAscii(GetFileExtension(name)) == "ezs") names.push_back(name);
    return names;
}

// Turns a multi-line message into one report line rather than cutting it, for example "a\r\nb\nc"
// becomes "a | b | c". CRLF is replaced first so no stray "\r" is left before a " | ".
std::string FirstLine(const std::string& text) {
    std::string line = ReplaceAll(text, "\r\n", " | ");
    return ReplaceAll(line, "\n", " | ");
}

// Runs the spine check for one project. It holds the project and the report by reference, so it
// must not outlive them. Its checked_ set is shared by every spine and the search page, so a page
// definition named from several places is read only once.
class SpineCheck {
  public:
    SpineCheck(const ProjectSettings& project, CheckReport& report)
        : project_(project), report_(report) {}

    // Library spines are checked first and their names recorded, so a config spine with the same
    // name is only compared byte for byte instead of being checked twice. After the spines come
    // the start page, the search page and the style sheet name.
    void Run() {
        std::set<std::string> librarySpines;
        for (const auto& name : SpineFiles(project_.LibraryFolder)) {
            librarySpines.insert(name);
            CheckSpine(JoinPath(project_.LibraryFolder, name));
        }
        for (const auto& name : SpineFiles(project_.ConfigFolder)) {
            const std::string path = JoinPath(project_.ConfigFolder, name);
            // The match is on the exact name string, so names that differ only in letter case are
            // treated as different spines.
            if (librarySpines.count(name)) {
                // The copy only tells the reader to offer the full-text search.
                if (ffgetFileAsString(path) !=
                    ffgetFileAsString(JoinPath(project_.LibraryFolder, name)))
                    report_.Problem(path +
                                    ": differs from the spine file of the same name in "
                                    "the library folder, which is the one the reader loads");
                continue;
            }
            report_.Info("Spine " + path +
                         ": in the config folder only; the reader loads spines from the library "
                         "folder");
            CheckSpine(path);
        }
        const std::string& start = project_.StartupFile;
        // Only start names ending in "ezs" are looked for as spines; any other start file is not
        // checked here.
        if (EndsWith(start, "ezs") && !FileExists(JoinPath(project_.LibraryFolder, start)))
            report_.Problem(project_.ProjectFile + ": the start page " + start +
                            " is not a spine file of the library folder");
        CheckSearchPage();
        // An empty result is taken to mean the project name cannot serve as a file name.
        if (ProjectStyleSheet(project_).empty())
            report_.Problem(project_.ProjectFile + ": the project name \"" + project_.Name +
                            "\" is not a plain file name, so the style sheet named after it is "
                            "not used");
    }

  private:
    // The search page is a page definition like those of the leaves, or a page of its own.
    void CheckSearchPage() {
        const std::string& name = project_.SearchPage;
        // An empty name means no search page is configured, so there is nothing to check.
        if (name.empty()) return;
        std::string path;
        try {
            path = ResolvePublicationPath(project_.LibraryFolder, name);
        } catch (const Error& e) {
            report_.Problem(project_.ProjectFile + ": the search page: " + e.what());
            return;
        }
        if (!FileExists(path)) {
            report_.Problem(project_.ProjectFile + ": the search page " + path + " does not exist");
        } else if (EqualsIgnoreCaseAscii(GetFileExtension(path), "ezc")) {
            CheckDefinition(path, false, false);
        }
    }

    void CheckSpine(const std::string& path) {
        // Each spine gets a fresh collecting interface, so parse messages from one spine never
        // show up in another's report.
        CollectingUserInterface ui;
        ezSpine spine;
        spine.SetUserInterface(&ui);
        spine.SetLibraryFolder(project_.LibraryFolder);
        spine.SetWordExcludeChars(project_.WordExcludeChars);
        try {
            // A false return is reported with the flattened parse error, or with "cannot be read"
            // when no parse error was recorded. The method then returns so that no statistics or
            // leaves come from a partly loaded spine.
            if (!spine.Load(path)) {
                report_.Problem(path + ": " +
                                (spine.LoadError()
                                     ? FirstLine(FormatXmlParseError(*spine.LoadError()))
                                     : std::string("cannot be read")));
                return;
            }
        } catch (const Error& e) {
            report_.Problem(e.what());
            return;
        }
        SpineStatistics s = GetSpineStatistics(spine);
        report_.Info("Spine " + path + ": " + std::to_string(s.leaves) + " leaves (" +
                     std::to_string(s.hiddenLeaves) + " hidden), " + std::to_string(s.branches) +
                     " branches, depth " + std::to_string(s.depth) + ", default leaf " +
                     (s.defaultLeaf ? "\"" + s.defaultLeaf->Name() + "\"" : "(none)") +
                     (spine.Encrypted() ? ", enciphered" : ""));
        // Each audit finding is prefixed with the spine's path, so every problem line names its
        // file.
        for (const auto& problem : AuditSpine(spine)) report_.Problem(path + ": " + problem);
        if (!s.defaultLeaf) report_.Problem(path + ": no leaf is the default leaf");
        // A journal file left beside the spine is the only sign looked for that an enciphering run
        // stopped part way.
        if (FileExists(CipherJournal::PathFor(path)))
            report_.Problem(path +
                            ": an enciphering run over the spine was cut short; run folia-tool "
                            "spine encrypt to finish it or spine decrypt to undo it");

        // The return statements inside this lambda end only the current leaf; the remaining leaves
        // are still checked.
        spine.ForEachLeaf([&](const ezLeafPtr& leaf) {
            const std::string what = path + ": leaf " + leaf->ID() + " \"" + leaf->Name() + "\"";
            std::string file;
            try {
                file = LeafFilePath(project_.LibraryFolder, *leaf);
            } catch (const Error& e) {
                report_.Problem(what + " points outside the project: " + e.what());
                return;
            }
            if (!FileExists(file)) {
                report_.Problem(what + ": the page definition " + file + " does not exist");
                return;
            }
            // The spine's own cipher state is what the definition's page is expected to match.
            CheckDefinition(file, spine.Encrypted());
        });
    }

    // Each page definition is read once, whichever leaves share it. The cipher state of its page
    // is compared with the spine's when it belongs to one.
    void CheckDefinition(const std::string& file, bool spineEnciphered, bool ofSpine = true) {
        // insert().second is false for a path already seen, so a definition shared by two spines
        // is compared only against the first spine's cipher state. The search page is checked
        // after all spines, so a definition also named by a leaf is checked only as that leaf's.
        if (!checked_.insert(file).second) return;
        CollectingUserInterface ui;
        ezcObject definition;
        definition.SetLibraryFolder(project_.LibraryFolder);
        definition.SetTempFolder(project_.TempFolder);
        definition.SetUserInterface(&ui);
        try {
            definition.OpenFromFile(file);
        } catch (const Error& e) {
            report_.Problem(e.what());
            return;
        }
        // Any message shown during the read counts as a failure, even when no exception was
        // thrown.
        if (!ui.messages.empty()) {
            report_.Problem(file + ": " + FirstLine(ui.messages.front()));
            return;
        }
        std::string page;
        try {
            // The page path is resolved before the empty-name test, so a path that points outside
            // the project is reported first.
            page = definition.StoredAssocPage();
        } catch (const Error& e) {
            report_.Problem(file + ": the page points outside the project: " + e.what());
            return;
        }
        if (definition.AssocHTMLFileName.empty()) {
            report_.Problem(file + ": names no page (AssociatedHTMLfileName is empty)");
            return;
        }
        if (!FileExists(page)) {
            report_.Problem(file + ": the page " + page + " does not exist");
            return;
        }
        // The page's actual cipher state is checked against its own mark in every case. The mark
        // is compared with the spine's state only when the definition came from a leaf.
        CheckCipherState(file, page, definition.assocEncrypted);
        if (ofSpine && definition.assocEncrypted != spineEnciphered)
            report_.Problem(file + ": the page is " +
                            (definition.assocEncrypted ? "enciphered" : "not enciphered") +
                            " but its spine is " + (spineEnciphered ? "" : "not ") + "enciphered");
        for (const auto& required : definition.RequiredFiles) {
            std::string path;
            try {
                // Required files are resolved against the page's relative folder inside the
                // library folder.
                path = LibraryFilePath(project_.LibraryFolder, definition.AssocHTMLRelativePath,
                                       required->FileName);
            } catch (const Error& e) {
                report_.Problem(file + ": the required file " + required->FileName +
                                " points outside the project");
                continue;
            }
            if (!FileExists(path)) {
                report_.Problem(file + ": the required file " + path + " does not exist");
                continue;
            }
            CheckCipherState(file, path, required->Encrypted);
        }
    }

    // A page enciphered with another key is reported whatever its mark says. A mark that disagrees
    // with the file's actual state is reported in either direction, and every other combination
    // passes silently. A read error becomes one problem line.
    void CheckCipherState(const std::string& definition, const std::string& path,
                          bool markedEnciphered) {
        try {
            PageCipherState state = GetPageCipherState(path);
            if (state == PageCipherState::OtherKey)
                report_.Problem(path + ": enciphered with another key than the reader's");
            else if (markedEnciphered && state == PageCipherState::Plain)
                report_.Problem(path + ": marked enciphered in " + definition + " but it is not");
            else if (!markedEnciphered && state == PageCipherState::Enciphered)
                report_.Problem(path + ": enciphered but " + definition + " says it is not");
        } catch (const Error& e) {
            report_.Problem(e.what());
        }
    }

    const ProjectSettings& project_;
    CheckReport& report_;
    // Paths of the page definitions already read during this run.
    std::set<std::string> checked_;
};

// Each run builds a new SpineCheck, so checked_ starts empty every time the check runs.
const bool registered = RegisterCheck(
    "spine",
    [](const ProjectSettings& project, CheckReport& report) { SpineCheck(project, report).Run(); });

}  // namespace
}  // namespace folia::cli
