/*
 * Implements the reanchor, highlight and import subcommands of usersig. Each one reads the project
 * file and opens the signature through OpenSignature, using either the named file or the
 * publication's own. Reanchor and highlight also read the publication's pages with
 * ReadPublicationPages to find where text now lies. Changes reach disk only through Save: reanchor
 * saves only with --write and only when something changed, highlight always saves, and import
 * saves only when it added records. One Options object is shared by the subcommands, and each
 * callback runs its command inside Guarded.
 */
#include "cli/usersig_commands.h"

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "annotations/usg_reanchor.h"
#include "annotations/usg_text.h"
#include "annotations/usg_usr_sig.h"
#include "annotations/usg_web_annotation.h"
#include "cli/usersig_pages.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/user_interface.h"

namespace folia::cli {

// Load is called with false, which leaves the file where it is. The result of Load is not checked;
// only a non-empty unreadable reason becomes an Error, and that Error carries the file name and
// the reason.
std::unique_ptr<usgUsrSig> OpenSignature(const ProjectSettings& project, const std::string& file,
                                         UserInterface& ui) {
    if (!file.empty() && !FileExists(file))
        throw Error("The annotations file " + file + " does not exist");
    auto sig = file.empty() ? usgUsrSig::ForPublication(project) : usgUsrSig::FromFile(file);
    // A command never moves a reader's file aside.
    sig->Load(&ui, false);
    if (!sig->UnreadableReason().empty())
        throw Error("The annotations file " + sig->FileName() +
                    " cannot be read: " + sig->UnreadableReason());
    return sig;
}

namespace {

// Describes a place for people, for example "Intro" (a.htm in sub), element 4. A place with no
// title and no relative root reads simply as a.htm, element 4.
std::string Where(const usgAnchor& a) {
    std::string page = a.PageRef;
    if (!a.PageRelRoot.empty()) page += " in " + a.PageRelRoot;
    std::string out = a.Place.Title.empty() ? page : "\"" + a.Place.Title + "\" (" + page + ")";
    return out + ", element " + std::to_string(a.SourceIndex);
}

// Produces the JSON form of a place. Strings go through usgStoreText, and position is the start of
// the quoted words.
nlohmann::json PlaceJson(const usgAnchor& a) {
    return {{"page", usgStoreText(a.PageRef)},
            {"relativeRoot", usgStoreText(a.PageRelRoot)},
            {"title", usgStoreText(a.Place.Title)},
            {"leafKey", usgStoreText(a.Place.LeafKey)},
            {"element", a.SourceIndex},
            {"position", a.Quote.Start}};
}

void PrintReports(const usgUsrSig& sig, const std::vector<usgReanchorReport>& reports,
                  const std::vector<std::string>& problems, bool json, const std::string& saved) {
    // Counts by outcome value. Indexes 0, 1 and 2 are read back as kept, moved and orphaned in
    // both forms of the report below.
    long counts[3] = {0, 0, 0};
    for (const auto& r : reports) ++counts[static_cast<int>(r.outcome)];
    if (json) {
        nlohmann::json records = nlohmann::json::array();
        for (const auto& r : reports) {
            nlohmann::json record = {{"kind", r.kind},
                                     {"id", r.id},
                                     {"outcome", OutcomeName(r.outcome)},
                                     {"how", r.how},
                                     {"quote", usgStoreText(r.after.Quote.Exact)},
                                     {"before", PlaceJson(r.before)}};
            // An orphaned record has no new place, so only before is written for it.
            if (r.outcome != usgAnchorOutcome::Orphaned) record["after"] = PlaceJson(r.after);
            records.push_back(std::move(record));
        }
        nlohmann::json out = {{"signature", sig.FileName()},
                              {"records", records},
                              {"kept", counts[0]},
                              {"moved", counts[1]},
                              {"orphaned", counts[2]},
                              {"problems", problems},
                              {"saved", saved}};
        // Invalid UTF-8 in any string is replaced rather than making dump throw, so unusual page
        // names still produce a report.
        std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return;
    }
    for (const auto& r : reports) {
        std::cout << r.kind << " " << r.id << ": " << OutcomeName(r.outcome);
        // A moved record shows both its old and new places; kept and orphaned records show only
        // the place after.
        if (r.outcome == usgAnchorOutcome::Moved)
            std::cout << " from " << Where(r.before) << " to " << Where(r.after);
        else
            std::cout << " at " << Where(r.after);
        std::cout << ": " << r.how;
        if (!r.after.Quote.Exact.empty()) std::cout << ": \"" << r.after.Quote.Exact << "\"";
        std::cout << "\n";
    }
    // Problems go to standard error, so standard output holds only the report and the summary.
    for (const auto& p : problems) std::cerr << p << "\n";
    std::cout << reports.size() << " records: " << counts[0] << " kept, " << counts[1] << " moved, "
              << counts[2] << " orphaned; "
              << (saved.empty() ? std::string("nothing written (--write saves the changes)")
                                : "saved to " + saved)
              << "\n";
}

// Holds the option values of the subcommands, filled by CLI11 during parsing. Each command reads
// only the fields it defines options for.
struct Options {
    std::string project;
    std::string signature;
    bool json = false;
    bool write = false;
    std::string page;
    std::string quote;
    std::string note;
    std::string from;
};

void Reanchor(const Options& o, int& exitCode) {
    ConsoleUserInterface ui;
    const ProjectSettings project = ReadProjectFile(o.project, "");
    auto sig = OpenSignature(project, o.signature, ui);
    std::vector<std::string> problems;
    auto pages = ReadPublicationPages(project, problems);
    auto reports = ReanchorAll(*sig, *pages);
    // The pages' problems are taken after ReanchorAll has used the pages, so the report lists them
    // along with the spine problems gathered while reading.
    problems.insert(problems.end(), pages->Problems().begin(), pages->Problems().end());
    std::string saved;
    // Without --write, or when nothing changed, nothing is saved and saved stays empty.
    // PrintReports then prints its reminder about --write.
    if (o.write && sig->Dirty()) saved = sig->Save(&ui);
    PrintReports(*sig, reports, problems, o.json, saved);
    // Any orphaned record sets exit code 2, after the report has been printed and any save has
    // finished.
    for (const auto& r : reports)
        if (r.outcome == usgAnchorOutcome::Orphaned) exitCode = 2;
}

// The page a command names: by page reference, else by leaf key, else by title.
long FindPage(const usgPublicationPages& pages, const std::string& name) {
    // All page references are tried before any leaf key or title, so a reference wins even when an
    // earlier page's title equals the name. Within each pass, the first matching page wins.
    for (size_t i = 0; i < pages.Pages().size(); ++i)
        if (pages.Pages()[i].PageRef == name) return static_cast<long>(i);
    for (size_t i = 0; i < pages.Pages().size(); ++i)
        if (pages.Pages()[i].Place.LeafKey == name || pages.Pages()[i].Place.Title == name)
            return static_cast<long>(i);
    return -1;
}

void Highlight(const Options& o) {
    ConsoleUserInterface ui;
    const ProjectSettings project = ReadProjectFile(o.project, "");
    auto sig = OpenSignature(project, o.signature, ui);
    std::vector<std::string> problems;
    auto pages = ReadPublicationPages(project, problems);
    const long i = FindPage(*pages, o.page);
    if (i < 0)
        throw Error("The publication " + o.project + " has no page, leaf key or title " + o.page);
    const usgPage& page = pages->Pages()[i];
    // Text is null when the page cannot be read. The error then carries the most recent problem
    // recorded, or a generic message if there is none.
    const usgPageText* text = pages->Text(static_cast<size_t>(i));
    if (!text)
        throw Error(pages->Problems().empty() ? "The page cannot be read"
                                              : pages->Problems().back());
    usgTextQuote wanted;
    wanted.Exact = o.quote;
    // Only the first occurrence of the words on the page is used.
    auto match = FindQuote(*text, wanted);
    if (!match)
        throw Error("The page " + page.PageRef + " does not hold the words \"" + o.quote + "\"");
    usgHighlight* h = sig->Highlights().Add(page.PageRef, page.PageRelRoot, page.Version, 0, true,
                                            "all", 0, 0, 0, 0, 1);
    // A highlight that was added but cannot be placed is removed again before the throw. Nothing
    // has been saved at this point.
    if (!h || !PlaceHighlight(*text, match->start, match->length, *h)) {
        if (h) sig->Highlights().Remove(h->ID);
        throw Error("The words \"" + o.quote + "\" of the page " + page.PageRef +
                    " cannot be kept as a highlight");
    }
    h->Place = page.Place;
    std::cout << "highlight " << h->ID << " at " << Where(*h) << ": \"" << h->Quote.Exact << "\"\n";
    // The note is placed at the element holding the same words and gets one entry stamped with the
    // current time. If placing fails, the note is removed, and the throw skips Save, so the
    // highlight is not written either.
    if (!o.note.empty()) {
        usgNote* n =
            sig->Notes().Add(page.PageRef, page.PageRelRoot, page.Version, 0, true, "all", 0);
        if (!n || !PlaceAtElement(*text, match->start, match->length, *n)) {
            if (n) sig->Notes().Remove(n->ID);
            throw Error("No element of the page " + page.PageRef + " holds the words \"" + o.quote +
                        "\"");
        }
        n->Place = page.Place;
        n->NoteEntries().Add("all", usgDateTime::Now(), o.note);
        std::cout << "note " << n->ID << " at " << Where(*n) << "\n";
    }
    // The signature is saved once, after every record is in place, and the path that Save returns
    // is printed.
    std::cout << "saved to " << sig->Save(&ui) << "\n";
}

void Import(const Options& o) {
    ConsoleUserInterface ui;
    const ProjectSettings project = ReadProjectFile(o.project, "");
    auto sig = OpenSignature(project, o.signature, ui);
    if (!FileExists(o.from)) throw Error("The annotations file " + o.from + " does not exist");
    std::vector<std::string> problems;
    // Problems reading the incoming file are reported but do not stop the import; whatever records
    // were read are still added.
    usgRecords incoming = ReadWebAnnotations(ffgetFileAsString(o.from), o.from, problems);
    for (const auto& p : problems) std::cerr << p << "\n";
    const long added = AddAllRecords(*sig, incoming);
    std::cout << added << " records taken in from " << o.from;
    // The signature is written only when at least one record was added.
    if (added > 0) std::cout << "; saved to " << sig->Save(&ui);
    std::cout << "\n";
}

}  // namespace

void AddEditionCommands(CLI::App& usersig, int& exitCode) {
    // One Options object serves all the subcommands and is kept alive by the callbacks that
    // capture it.
    auto o = std::make_shared<Options>();
    auto* reanchor = usersig.add_subcommand(
        "reanchor",
        "Find a reader's notes, highlights and bookmarks in the publication as it is now: each is "
        "kept, moved or orphaned (exit code 2 when any is orphaned)");
    reanchor->add_option("project", o->project, "the publication's project file (.ezp)")
        ->required();
    reanchor->add_option("--signature", o->signature,
                         "the annotations file (default: the current user's of the publication)");
    reanchor->add_flag("--json", o->json, "report as JSON");
    reanchor->add_flag("--write", o->write, "save the moves and the words found to the file");
    // Reanchor sets exit code 2 itself, while Guarded sets exit code 1 only when an Error is
    // thrown.
    reanchor->callback([o, &exitCode] { Guarded(exitCode, [&] { Reanchor(*o, exitCode); }); });

    auto* highlight = usersig.add_subcommand(
        "highlight", "Highlight the first occurrence of some words of a page (and add a note)");
    highlight->add_option("project", o->project, "the publication's project file (.ezp)")
        ->required();
    highlight->add_option("page", o->page, "the page: its file name, leaf key or title")
        ->required();
    highlight->add_option("--quote", o->quote, "the words to highlight")->required();
    highlight->add_option("--note", o->note, "the text of a note on the words");
    highlight->add_option("--signature", o->signature,
                          "the annotations file (default: the current user's of the publication)");
    highlight->callback([o, &exitCode] { Guarded(exitCode, [&] { Highlight(*o); }); });

    // import takes the Web Annotations file as its second positional argument and stores it in
    // Options::from.
    auto* import = usersig.add_subcommand(
        "import",
        "Take in W3C Web Annotations (JSON-LD) as notes, highlights and bookmarks; records already "
        "held are not taken twice, and records whose ID is held get new IDs");
    import->add_option("project", o->project, "the publication's project file (.ezp)")->required();
    import->add_option("file", o->from, "the annotations to take in (.jsonld or .json)")
        ->required();
    import->add_option("--signature", o->signature,
                       "the annotations file (default: the current user's of the publication)");
    import->callback([o, &exitCode] { Guarded(exitCode, [&] { Import(*o);
});
}  // namespace folia::cli
);
}

}  // namespace folia::cli
