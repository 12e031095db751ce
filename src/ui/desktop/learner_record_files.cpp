/*
 * Exports and imports a learner record file for the current project through the current user
 * signature. Export saves pending annotations, collects the record and writes it atomically,
 * turning an Error into returned text. Import reads and applies a record, saves what changed and
 * builds a translated summary, while its Errors reach the caller.
 */
#include "ui/desktop/learner_record_files.h"

#include <QCoreApplication>
#include <QDir>

#include "annotations/usg_usr_sig.h"
#include "runtime/dmr_learner_record.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "ui/qt_user_interface.h"

namespace folia::ui {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QString SuggestedLearnerRecordPath() {
    const ProjectSettings& project = CurrentProject();
    QString name = Q(project.Name.empty() ? GetFileName(project.ProjectFile) : project.Name) +
                   QStringLiteral(" - ") + Q(DefaultLearnerName()) + QStringLiteral(".json");
    // A slash in the project or learner name would turn the file name into a path. For example,
    // project A/B and learner Ann give "A-B - Ann.json" in the home folder.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QDir::home().filePath(name);
}

// Returns an empty string on success, otherwise the message to show. Only Error is caught; other
// exceptions pass through. Pending annotation changes are saved before the record is collected.
QString ExportLearnerRecordTo(const QString& path, QtUserInterface& ui) {
    usgUsrSig* sig = CurrentUserSignature();
    if (!sig)
        return QCoreApplication::translate("LearnerRecord", "There are no annotations to export.");
    try {
        if (sig->Dirty()) sig->Save(&ui);
        const ProjectSettings& project = CurrentProject();
        const dmrLearnerRecord record = CollectLearnerRecord(
            project, *sig, LearnerStores(project, *sig), DefaultLearnerName(), &ui);
        WriteFileAtomically(path.toStdString(), WriteLearnerRecord(record));
    } catch (const Error& e) {
        return Q(e.what());
    }
    return {};
}

LearnerRecordTaken ImportLearnerRecordFrom(const QString& path, QtUserInterface& ui) {
    usgUsrSig* sig = CurrentUserSignature();
    if (!sig) throw Error("The publication keeps no annotations, so nothing can be taken in");
    const dmrLearnerRecord record = ReadLearnerRecordFile(path.toStdString());
    const ProjectSettings& project = CurrentProject();
    const dmrImportOutcome outcome =
        ApplyLearnerRecord(record, project, *sig, LearnerStores(project, *sig), &ui);
    // The signature is saved only when applying the record left it with unsaved changes.
    if (sig->Dirty()) sig->Save(&ui);
    LearnerRecordTaken taken;
    // The record's position is passed on only when ApplyLearnerRecord reports that it was taken.
    taken.position = outcome.positionTaken ? record.position : std::nullopt;
    QStringList parts;
    parts << (outcome.annotationsChanged
                  ? QCoreApplication::translate("LearnerRecord", "annotations merged")
                  : QCoreApplication::translate("LearnerRecord", "no new annotations"));
    parts << QCoreApplication::translate("LearnerRecord", "answers taken: %1")
                 .arg(outcome.answersTaken);
    // Kept answers are listed only when there are some. For example, 2 taken, 1 kept and the
    // position taken give "Taken in from f: annotations merged, answers taken: 2, answers changed
    // here and kept: 1, the reading position".
    if (outcome.answersKept > 0)
        parts << QCoreApplication::translate("LearnerRecord", "answers changed here and kept: %1")
                     .arg(outcome.answersKept);
    if (outcome.positionTaken)
        parts << QCoreApplication::translate("LearnerRecord", "the reading position");
    taken.summary = QCoreApplication::translate("LearnerRecord", "Taken in from %1: %2")
                        .arg(path, parts.join(QStringLiteral(", ")));
    return taken;
}

}  // namespace folia::ui
