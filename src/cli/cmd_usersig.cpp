// folia-tool usersig show: prints the current user's annotations; usersig export writes those of
// one publication as HTML, Markdown or JSON.

#include <filesystem>
#include <iostream>
#include <memory>

#include "annotations/usg_export.h"
#include "annotations/usg_usr_sig.h"
#include "cli/cli_registry.h"
#include "cli/usersig_commands.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/user_folders.h"
#include "support/user_interface.h"

namespace folia::cli {
namespace {

// Reports whether anything, folder or file, exists at path. The error_code overload turns a
// failure to look, such as denied permission, into false instead of an exception.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A null date prints as (none), so an unset date on any record still shows in the listing.
std::string When(const usgDateTime& value) {
    return value.IsNull() ? "(none)" : FormatDateTime(value);
}

// Builds one description of where an annotation sits. The public flag, page title, quoted words
// and lost-place note appear only when set, so a plain anchor reads like: page "a.htm" in "",
// element 4, page version (none), user "x".
std::string Page(const usgAnchor& a) {
    return "page " + Quoted(a.PageRef) + " in " + Quoted(a.PageRelRoot) + ", element " +
           std::to_string(a.SourceIndex) + ", page version " + When(a.PageVersion) + ", user " +
           Quoted(a.UserName) + (a.IsPublic ? ", public" : "") +
           (a.Place.Title.empty() ? "" : ", page title " + Quoted(a.Place.Title)) +
           (a.Quote.Exact.empty() ? "" : ", words " + Quoted(a.Quote.Exact)) +
           (a.Orphaned ? ", lost its place in a new edition" : "");
}

// Prints the loaded signature as indented text. Each section starts with its record count,
// followed by one line per record, and each note is followed by its entries.
void Show(const usgUsrSig& sig) {
    std::cout << "File: " << sig.FileName() << "\n"
              << "Created: " << When(sig.DateCreated) << "\n"
              << "Project: " << sig.ProjectFileName << " (version " << When(sig.ProjectVersion)
              << ")\n";
    std::cout << "Notes: " << sig.Notes().Count() << "\n";
    for (const auto& n : sig.Notes()) {
        std::cout << "  note " << n.ID << ": " << Page(n) << "\n";
        for (const auto& e : n.NoteEntries()) {
            std::cout << "    entry " << e.ID << " by " << Quoted(e.UserName) << " on "
                      << When(e.EntryDate) << ":\n";
            // Entry text is split at CRLF pairs so each line is indented under its entry: "a\r\nb"
            // prints a, then b. Empty text still prints one blank line, text ending in CRLF prints
            // a trailing blank line, and a lone LF is not split.
            std::string text = e.Text;
            size_t start = 0;
            while (start <= text.size()) {
                size_t end = text.find("\r\n", start);
                if (end == std::string::npos) end = text.size();
                std::cout << "      " << text.substr(start, end - start) << "\n";
                // This skips both characters of the CRLF. After the last piece, end equals the
                // size, so start moves past it and the loop stops.
                start = end + 2;
            }
        }
    }
    std::cout << "Highlights: " << sig.Highlights().Count() << "\n";
    for (const auto& h : sig.Highlights()) {
        std::cout << "  highlight " << h.ID << ": " << Page(h) << ", " << h.CharLength
                  << " characters from " << h.OffsetCharStart << " of element "
                  << h.OffsetSourceIndex << ", colour set " << h.ColorSetID << "\n";
    }
    std::cout << "Bookmark groups: " << sig.BookmarkGroups().Count() << "\n";
    for (const auto& g : sig.BookmarkGroups()) {
        std::cout << "  group " << g.ID << ": " << Quoted(g.GroupTitle) << ", order "
                  << g.OrderIndex << ", created " << When(g.DateCreated) << ", user "
                  << Quoted(g.UserName) << (g.IsPublic ? ", public" : "") << "\n";
    }
    std::cout << "Bookmarks: " << sig.Bookmarks().Count() << "\n";
    for (const auto& b : sig.Bookmarks()) {
        std::cout << "  bookmark " << b.ID << ": " << Quoted(b.Text) << ", group " << b.GroupID
                  << ", order " << b.OrderIndex << ", created " << When(b.DateCreated) << ", "
                  << Page(b) << "\n";
    }
    std::cout << "Colour sets: " << sig.ColorSets().Count() << "\n";
    for (const auto& s : sig.ColorSets()) {
        std::cout << "  colour set " << s.ID << ": text " << s.ForeHTML << " on " << s.BackHTML
                  << (s.Bold ? ", bold" : "") << (s.Italic ? ", italic" : "")
                  << (s.Underline ? ", underlined" : "") << "\n";
    }
}

// Registers the usersig command during static initialisation. main later calls each registered
// setup with its app and its exitCode. The callbacks capture exitCode by reference because they
// run inside app.parse, after this lambda has returned.
const bool registered = RegisterCommand([](CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("usersig", "The current user's annotations");
    cmd->require_subcommand(1);
    auto* show = cmd->add_subcommand("show", "Print the current user's annotations");
    // Option values live in shared_ptr strings because CLI11 writes through the references given
    // to add_option during parsing, and the callbacks read them afterwards. Locals of this lambda
    // would no longer exist by then.
    auto folder = std::make_shared<std::string>();
    auto showProject = std::make_shared<std::string>();
    show->add_option("--folder", *folder,
                     "the folder holding UsrSig.ezh, with --project the user signature folder "
                     "(default: the user signature folder)");
    show->add_option("--project", *showProject,
                     "show the annotations of this publication (.ezp) from its own file");
    show->callback([folder, showProject, &exitCode] {
        // A folder named on the command line must be one; the default one may not exist yet.
        if (!folder->empty() && !FolderExists(*folder)) {
            // The message distinguishes a path that exists as something other than a folder from
            // one that does not exist at all.
            std::cerr << *folder
                      << (Exists(*folder) ? ": is not a folder" : ": the folder does not exist")
                      << "\n";
            exitCode = 1;
            return;
        }
        // Without --project, the signature is the one in the folder, where an empty folder means
        // the default. With --project, the publication's own file is chosen from its project
        // settings, and an unreadable project file ends the command with exit code 1.
        std::unique_ptr<usgUsrSig> sig;
        if (showProject->empty()) {
            sig = std::make_unique<usgUsrSig>(*folder);
        } else {
            try {
                sig = usgUsrSig::ForPublication(ReadProjectFile(*showProject, ""), *folder);
            } catch (const Error& e) {
                std::cerr << e.what() << "\n";
                exitCode = 1;
                return;
            }
        }
        // A path that exists but is not a regular file, such as a folder of that name, cannot be
        // loaded, so it is reported as a failure. An absent file is handled after Load as having
        // no annotations.
        if (Exists(sig->FileName()) && !FileExists(sig->FileName())) {
            std::cerr << sig->FileName() << ": is not a file, so it holds no annotations\n";
            exitCode = 1;
            return;
        }
        ConsoleUserInterface ui;
        // Looking never moves or changes the file.
        if (!sig->Load(&ui, false)) {
            // A failed Load with an empty reason means the file is absent, which is not an error.
            // When there is a reason, the command fails without printing that reason here.
            if (!sig->UnreadableReason().empty()) {
                exitCode = 1;
                return;
            }
            std::cout << "No annotations: " << sig->FileName() << " does not exist.\n";
            return;
        }
        Show(*sig);
        // The annotations that could be read are still shown, but problems met while loading set
        // the exit code to 1.
        if (!sig->LoadProblems().empty()) exitCode = 1;
    });

    auto* exporter = cmd->add_subcommand(
        "export",
        "Write the annotations of a publication as HTML, Markdown, JSON or W3C Web Annotations");
    auto project = std::make_shared<std::string>();
    // The option starts as html, so an export without --format writes HTML. The check below limits
    // the value to the listed names, including the aliases markdown and jsonld.
    auto format = std::make_shared<std::string>("html");
    auto out = std::make_shared<std::string>();
    auto store = std::make_shared<std::string>();
    auto signature = std::make_shared<std::string>();
    exporter->add_option("project", *project, "the publication's project file (.ezp)")->required();
    exporter
        ->add_option("--format", *format,
                     "html, md, json or w3c (W3C Web Annotation JSON-LD; default: html)")
        ->check(CLI::IsMember({"html", "md", "markdown", "json", "w3c", "jsonld"}));
    exporter->add_option("--out", *out, "the file to write (default: standard output)");
    exporter->add_option("--folder", *store,
                         "the user signature folder (default: the one of the user folders)");
    exporter->add_option("--signature", *signature,
                         "the annotations file to export (default: the current user's file of "
                         "the publication)");
    exporter->callback([project, format, out, store, signature, &exitCode] {
        // The project file is read first, so a bad project file fails before any signature is
        // opened.
        ProjectSettings settings;
        try {
            settings = ReadProjectFile(*project, "");
        } catch (const Error& e) {
            std::cerr << e.what() << "\n";
            exitCode = 1;
            return;
        }
        // A signature named with --signature must be an existing file. Without it, the
        // publication's own file is found from its settings and the --folder value.
        if (!signature->empty() && !FileExists(*signature)) {
            std::cerr << "The annotations file " << *signature << " does not exist\n";
            exitCode = 1;
            return;
        }
        auto sig = signature->empty() ? usgUsrSig::ForPublication(settings, *store)
                                      : usgUsrSig::FromFile(*signature);
        ConsoleUserInterface ui;
        // Exporting never moves or changes a file: records of the shared file of earlier
        // versions that belong to this publication are taken in memory only.
        sig->Load(&ui, false);
        // Unlike show, this does not check the result of Load: only an unreadable file stops the
        // export.
        if (!sig->UnreadableReason().empty()) {
            exitCode = 1;
            return;
        }
        // Records of the shared file are merged only into the publication's own signature; a file
        // named with --signature is exported as it stands. The shared file is looked for in
        // --folder, or else in the user signature folder taken from the environment.
        if (signature->empty()) {
            sig->TakeSharedRecords(
                store->empty() ? UserFolders::FromEnvironment().UserSignatureFolder() : *store, &ui,
                false, PageOfPublication(settings.LibraryFolder));
        }
        // The whole text is built in memory before anything is written.
        const std::string text = ExportAnnotations(*sig, *ParseExportFormat(*format));
        // Without --out, the text goes to standard output unchanged, with no newline added.
        if (out->empty()) {
            std::cout << text;
            return;
        }
        try {
            // The file is written through WriteFileAtomically, and a write error prints its
            // message and sets exit code 1.
            WriteFileAtomically(*out, text);
        } catch (const Error& e) {
            std::cerr << e.what() << "\n";
            exitCode = 1;
        }
    });
    // The reanchor, highlight and import subcommands are added under the same usersig command and
    // share its exit code.
    AddEditionCommands(*cmd, exitCode);
});

}  // namespace
}  // namespace folia::cli
