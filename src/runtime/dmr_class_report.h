#pragma once
// A teacher's view of a class: the learners' records of a course merged into one table per
// question of the progress page, one row per learner, as CSV or HTML.

#include <string>
#include <utility>
#include <vector>

#include "runtime/dmr_learner_record.h"

namespace folia {

enum class dmrReportFormat { Csv, Html };

// records: each learner's record with the file it came from. A learner who handed in more than
// one record is shown once, from the most recently written. Questions come in the order of their
// row names (numbers by value). Answers are shown as text: in CSV a value that a spreadsheet
// would take for a formula is written with a leading apostrophe.
std::string ClassReport(const std::vector<std::pair<std::string, dmrLearnerRecord>>& records,
                        dmrReportFormat format);

}  // namespace folia
