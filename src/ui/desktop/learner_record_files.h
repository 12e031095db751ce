#pragma once
// File > Export Learner's Record and Import Learner's Record: the reader's work on the open
// publication (course answers, notes, highlights, bookmarks, reading position) written to one
// file, and such a file from another machine taken in.

#include <QString>
#include <optional>

#include "startup/recent_publications.h"

class QWidget;

namespace folia::ui {

class QtUserInterface;

// Writes the record of the open publication to path; the work the window holds is stored first
// by the caller. Returns an empty text, or the message naming the file at fault.
QString ExportLearnerRecordTo(const QString& path, QtUserInterface& ui);

struct LearnerRecordTaken {
    QString summary;  // what was taken in, for the status bar
    std::optional<ReadingPosition> position;
};
// Takes the record in path in: annotations saved, answers stored, the position remembered.
// Throws folia::Error naming the file at fault.
LearnerRecordTaken ImportLearnerRecordFrom(const QString& path, QtUserInterface& ui);

// The file name offered for a record: "<title> - <learner>.json" in the home folder.
QString SuggestedLearnerRecordPath();

}  // namespace folia::ui
