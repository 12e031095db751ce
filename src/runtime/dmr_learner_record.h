#pragma once
// A learner's record: what one reader did with one publication (the course's answers, the notes,
// highlights and bookmarks, and where the reader left it) in one JSON file, to hand in to a
// teacher or to carry to another machine and take in there.
//
// Taking a record in follows the rules two readers of one file follow (see usg_merge.h), with the
// last exchange as the common ground: what the record's learner added or changed since then is
// taken, what they removed since then is removed here unless it was changed here, and what was
// changed here since then stays. Every export and import remembers what was exchanged, per
// publication, beside the reader's annotations file.

#include <optional>
#include <string>
#include <vector>

#include "annotations/usg_merge.h"
#include "annotations/usg_records.h"
#include "startup/recent_publications.h"

namespace folia {

struct ProjectSettings;
class UserInterface;
class usgUsrSig;

// The answers of one row of the course's progress page, column by column ("col4", "col6",
// "col7"), every column present (an empty answer included).
struct dmrAnswerRow {
    std::string row;
    std::vector<std::pair<std::string, std::string>> columns;
};

struct dmrLearnerRecord {
    std::string learner;          // the learner's name
    std::string written;          // when the record was made, ISO 8601 in UTC
    std::string projectFileName;  // the publication's project file name (without folders)
    std::string title;            // the publication's title
    std::vector<dmrAnswerRow> answers;
    std::optional<ReadingPosition> position;
    usgRecords annotations;
    // The records the learner removed since their last exchange, as they were then.
    usgSnapshot removed;
};

// The record as JSON; the annotations ride as a W3C Web Annotation collection, so other tools
// read them too.
std::string WriteLearnerRecord(const dmrLearnerRecord& record);
// Reads a record written by WriteLearnerRecord. Throws folia::Error naming source when the text
// is not such a record.
dmrLearnerRecord ReadLearnerRecord(const std::string& json, const std::string& source);
// Reads a record file (at most a settings file's size). Throws folia::Error naming the file.
dmrLearnerRecord ReadLearnerRecordFile(const std::string& path);

// The reader's name as the system knows it: the account's full name, else its login name.
std::string DefaultLearnerName();

// Where one publication's pieces of a record are kept on this machine.
struct dmrLearnerStores {
    std::string dmrRoot;        // the course folder of the publication; "" when it has none
    std::string answersFile;    // the reader's own progress file of the course
    std::string positionsFile;  // the reading positions of the reader
    std::string exchangeFile;   // what was last exchanged for this publication
};

// The stores of the publication for the annotations file sig, in the per-user folders of the
// environment.
dmrLearnerStores LearnerStores(const ProjectSettings& project, const usgUsrSig& sig);

// Gathers the reader's record of the publication (sig must be loaded) and remembers it as the
// last exchange. Throws folia::Error naming a file that cannot be read or written.
dmrLearnerRecord CollectLearnerRecord(const ProjectSettings& project, const usgUsrSig& sig,
                                      const dmrLearnerStores& stores, const std::string& learner,
                                      UserInterface* ui);

struct dmrImportOutcome {
    bool annotationsChanged = false;
    int answersTaken = 0;
    int answersKept = 0;  // answers changed here and in the record: this reader's stay
    bool positionTaken = false;
};

// Takes the record in: the annotations into sig (in memory: the caller saves it), the answers
// into the reader's progress file, the reading position into the positions file; remembers the
// record as the last exchange. Throws folia::Error when the record is of another publication
// (by project file name) or a file cannot be written.
dmrImportOutcome ApplyLearnerRecord(const dmrLearnerRecord& record, const ProjectSettings& project,
                                    usgUsrSig& sig, const dmrLearnerStores& stores,
                                    UserInterface* ui);

}  // namespace folia
