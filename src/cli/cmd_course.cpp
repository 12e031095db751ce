// folia-tool course: a learner's record of a publication (the course's answers, the notes,
// highlights and bookmarks, the reading position) exported to one file and taken in on another
// machine, and a class's records merged into a report for the teacher.

#include <iostream>
#include <memory>

#include "cli/cli_registry.h"
#include "cli/usersig_commands.h"
#include "runtime/dmr_class_report.h"
#include "runtime/dmr_learner_record.h"
#include "startup/project_settings.h"
#include "support/files.h"

namespace folia::cli {
namespace {

// One Options object is filled by whichever course subcommand is parsed. format defaults to "csv".
struct Options {
    std::string project, signature, out, learner, from, format = "csv";
    std::vector<std::string> files;
};

// An empty out means standard output; otherwise the text is written to the named file through
// WriteFileAtomically.
void WriteOut(const std::string& out, const std::string& text) {
    if (out.empty()) {
        std::cout << text;
    } else {
        WriteFileAtomically(out, text);
    }
}

// Without --learner the record is made under DefaultLearnerName(). The summary line is printed
// only when the record went to a file, so standard output then holds nothing but the record.
void Export(const Options& o) {
    ConsoleUserInterface ui;
    const ProjectSettings project = ReadProjectFile(o.project, "");
    auto sig = OpenSignature(project, o.signature, ui);
    const dmrLearnerRecord record =
        CollectLearnerRecord(project, *sig, LearnerStores(project, *sig),
                             o.learner.empty() ? DefaultLearnerName() : o.learner, &ui);
    WriteOut(o.out, WriteLearnerRecord(record));
    if (!o.out.empty()) {
        std::cout << "The record of " << record.learner << " (" << record.answers.size()
                  << " answer rows, " << record.annotations.Notes().Count() << " notes, "
                  << record.annotations.Highlights().Count() << " highlights, "
                  << record.annotations.Bookmarks().Count() << " bookmarks) is in " << o.out
                  << "\n";
    }
}

// The record file is read before the signature is opened.
void Import(const Options& o) {
    ConsoleUserInterface ui;
    const ProjectSettings project = ReadProjectFile(o.project, "");
    const dmrLearnerRecord record = ReadLearnerRecordFile(o.from);
    auto sig = OpenSignature(project, o.signature, ui);
    const dmrImportOutcome outcome =
        ApplyLearnerRecord(record, project, *sig, LearnerStores(project, *sig), &ui);
    std::cout << "Taken in from " << o.from << ": ";
    std::cout << (outcome.annotationsChanged ? "annotations merged" : "no annotation changes");
    std::cout << ", " << outcome.answersTaken << " answers";
    // Answers that were changed on this machine and therefore kept are mentioned only when there
    // is at least one.
    if (outcome.answersKept > 0)
        std::cout << " (" << outcome.answersKept << " answers changed here kept)";
    if (outcome.positionTaken) std::cout << ", the reading position";
    // Annotations are saved only when the import changed them; the path that Save returns is
    // printed.
    if (sig->Dirty()) std::cout << "; annotations saved to " << sig->Save(&ui);
    std::cout << "\n";
}

// Every record is paired with the name of the file it came from, in the order the files were
// given.
void Report(const Options& o) {
    std::vector<std::pair<std::string, dmrLearnerRecord>> records;
    for (const auto& file : o.files) records.emplace_back(file, ReadLearnerRecordFile(file));
    // Any format other than "html" gives CSV; the option's IsMember check allows only csv or html.
    WriteOut(o.out, ClassReport(records,
                                o.format == "html" ? dmrReportFormat::Html : dmrReportFormat::Csv));
}

const bool registered = RegisterCommand([](CLI::App& app, int& exitCode) {
    // The shared_ptr keeps the options alive for the callbacks, which run after this setup lambda
    // has returned.
    auto o = std::make_shared<Options>();
    auto* course = app.add_subcommand("course", "A learner's record of a publication");
    // A bare "course" with no export, import or report is rejected by the parser.
    course->require_subcommand(1);

    auto* exporter = course->add_subcommand(
        "export",
        "Write the learner's record of a publication (answers, notes, highlights, bookmarks and "
        "reading position) to one file");
    exporter->add_option("project", o->project, "the publication's project file (.ezp)")
        ->required();
    exporter->add_option("--out", o->out, "the file to write (default: standard output)");
    exporter->add_option("--learner", o->learner, "the learner's name (default: the account's)");
    exporter->add_option("--signature", o->signature,
                         "the annotations file (default: the current user's of the publication)");
    exporter->callback([o, &exitCode] { Guarded(exitCode, [&] { Export(*o); }); });

    auto* importer = course->add_subcommand(
        "import",
        "Take in a learner's record made on another machine: what was added, changed or removed "
        "there since the last exchange is taken, changes made here stay");
    importer->add_option("project", o->project, "the publication's project file (.ezp)")
        ->required();
    importer->add_option("file", o->from, "the learner's record")->required();
    importer->add_option("--signature", o->signature,
                         "the annotations file (default: the current user's of the publication)");
    importer->callback([o, &exitCode] { Guarded(exitCode, [&] { Import(*o); }); });

    auto* report = course->add_subcommand(
        "report", "Merge a class's records into one table per question, one row per learner");
    report->add_option("files", o->files, "the learners' records")->required();
    report->add_option("--format", o->format, "csv or html (default: csv)")
        ->check(CLI::IsMember({"csv", "html"}));
    report->add_option("--out", o->out, "the file to write (default: standard output)");
    report->callback([o, &exitCode] { Guarded(exitCode, [&] { Report(*o); }); });
});

}  // namespace
}  // namespace folia::cli
