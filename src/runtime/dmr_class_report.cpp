/*
 * Builds a teacher's class report from learners' records. It keeps one record per publication and
 * learner, then gathers every answer row into a table keyed by publication, row name and learner.
 * It writes one block per question as CSV or HTML. Columns are collected once across all records
 * in first-seen order, so every block shares one header and a learner without a column gets an
 * empty cell. The publication is named in headings only when more than one appears.
 */
#include "runtime/dmr_class_report.h"

#include <algorithm>
#include <map>
#include <set>

#include "support/text.h"

namespace folia {
namespace {

// Row names in their natural order: "2" before "10", names that are not numbers after them.
bool RowBefore(const std::string& a, const std::string& b) {
    // Only up to nine digits count as a number, so std::stol cannot overflow; longer digit strings
    // sort as text after the numbers.
    auto number = [](const std::string& s) {
        return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
            return c >= '0' && c <= '9';
        });
    };
    const bool na = number(a), nb = number(b);
    if (na && nb) return std::stol(a) < std::stol(b);
    // One number and one text: the number comes first.
    if (na != nb) return na;
    return a < b;
}

struct RowOrder {
    bool operator()(const std::string& a, const std::string& b) const { return RowBefore(a, b); }
};

// The formula guard runs before quoting: "=1,2" becomes "'=1,2" and is then quoted. A value
// holding a comma, quote, CR or LF is wrapped in quotes with inner quotes doubled, so a"b is
// written as "a""b".
std::string CsvField(std::string value) {
    if (!value.empty() && std::string("=+-@\t\r").find(value.front()) != std::string::npos)
        value.insert(value.begin(), '\'');
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    AppendHtmlEscaped(out, text);
    return out;
}

// The column names of the progress page: "col4" is shown as "4".
std::string ColumnTitle(const std::string& column) {
    // rfind at position 0 only tests the prefix: "col4" gives "4", while "xcol4" stays as it is.
    return column.rfind("col", 0) == 0 ? column.substr(3) : column;
}

}  // namespace

std::string ClassReport(const std::vector<std::pair<std::string, dmrLearnerRecord>>& records,
                        dmrReportFormat format) {
    // One record per learner and publication: the most recently written.
    std::map<std::pair<std::string, std::string>, const dmrLearnerRecord*> latest;
    for (const auto& [file, record] : records) {
        // An untitled record is grouped by its project file name and an unnamed learner by the
        // file the record came from, so two unnamed files stay two learners.
        const auto key =
            std::make_pair(record.title.empty() ? record.projectFileName : record.title,
                           record.learner.empty() ? file : record.learner);
        auto& held = latest[key];
        // Only a strictly later record replaces the held one, so on equal times the record seen
        // first is kept. The pointers point into records, which outlives this call.
        if (!held || held->written < record.written) held = &record;
    }
    std::set<std::string> titles;
    // (publication, row) -> learner -> answers; the columns in the order first seen.
    std::map<std::string,
             std::map<std::string, std::map<std::string, const dmrAnswerRow*>, RowOrder>>
        table;
    std::vector<std::string> columns;
    for (const auto& [key, record] : latest) {
        titles.insert(key.first);
        for (const auto& row : record->answers) {
            // A row name repeated within one record keeps the last such row.
            table[key.first][row.row][key.second] = &row;
            for (const auto& [column, value] : row.columns)
                if (std::find(columns.begin(), columns.end(), column) == columns.end())
                    columns.push_back(column);
        }
    }
    const bool namePublication = titles.size() > 1;

    std::string out;
    if (format == dmrReportFormat::Html) {
        out +=
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Class report</title>"
            "<style>table{border-collapse:collapse;margin-bottom:1.5em}"
            "th,td{border:1px solid #888;padding:0.2em 0.6em;text-align:left}</style>"
            "</head>\n<body>\n<h1>Class report</h1>\n";
    }
    for (const auto& [publication, rows] : table) {
        for (const auto& [row, learners] : rows) {
            const std::string heading =
                (namePublication ? publication + ": " : std::string()) + "Question " + row;
            if (format == dmrReportFormat::Csv) {
                // Every block after the first starts with "\r\n", which leaves a blank line after
                // the previous block's last row.
                if (!out.empty()) out += "\r\n";
                out += "Question,Learner";
                for (const auto& c : columns) out += "," + CsvField(ColumnTitle(c));
                out += "\r\n";
            } else {
                out +=
                    "<table>\n<caption>" + HtmlEscape(heading) + "</caption>\n<tr><th>Learner</th>";
                for (const auto& c : columns) out += "<th>" + HtmlEscape(ColumnTitle(c)) + "</th>";
                out += "</tr>\n";
            }
            for (const auto& [learner, answers] : learners) {
                std::vector<std::string> cells;
                for (const auto& c : columns) {
                    std::string value;
                    // A column repeated within one row keeps its last value; a column the row
                    // lacks stays empty.
                    for (const auto& [column, text] : answers->columns)
                        if (column == c) value = text;
                    cells.push_back(value);
                }
                if (format == dmrReportFormat::Csv) {
                    // CSV has no caption, so each row repeats the row name in its first cell,
                    // prefixed by the publication when several are shown.
                    out += CsvField((namePublication ? publication + ": " : std::string()) + row) +
                           "," + CsvField(learner);
                    for (const auto& cell : cells) out += "," + CsvField(cell);
                    out += "\r\n";
                } else {
                    out += "<tr><td>" + HtmlEscape(learner) + "</td>";
                    for (const auto& cell : cells) out += "<td>" + HtmlEscape(cell) + "</td>";
                    out += "</tr>\n";
                }
            }
            if (format == dmrReportFormat::Html) out += "</table>\n";
        }
    }
    if (format == dmrReportFormat::Html) out += "</body></html>\n";
    return out;
}

}  // namespace folia
