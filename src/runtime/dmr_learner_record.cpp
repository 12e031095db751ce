/*
 * Builds, reads and applies a learner's record, and keeps the per-publication exchange file that
 * serves as the common ground of the next merge. CollectLearnerRecord gathers answers, position
 * and annotations, computes what was removed since the exchange file was written, then overwrites
 * that file. ApplyLearnerRecord reads the same file once and merges annotations and answers
 * against it. It then stores the position and overwrites the file with the record's content.
 * Snapshots travel as JSON objects of id-keyed strings.
 */
#include "runtime/dmr_learner_record.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>

#include "annotations/usg_usr_sig.h"
#include "annotations/usg_web_annotation.h"
#include "runtime/dmr_course_pages.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_folders.h"
#include "support/xml_document.h"

namespace folia {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kRecordType = "folia-learner-record";
constexpr int kRecordVersion = 1;
// Every row read from the course holds these three columns in this order; a row read from a record
// holds only the columns it names.
constexpr const char* kAnswerColumns[] = {"col4", "col6", "col7"};
constexpr const char* kExchangeFileName = "learner-exchange.json";

using SnapshotMaps = std::vector<std::pair<const char*, std::unordered_map<int32_t, std::string>*>>;

// Returns the five maps in one fixed order, so RemovedSince and MergeBase can pair the same map of
// several snapshots by index. The pointers aim into s and are valid only while s lives.
SnapshotMaps Maps(usgSnapshot& s) {
    return {{"notes", &s.notes},
            {"highlights", &s.highlights},
            {"bookmarks", &s.bookmarks},
            {"bookmarkGroups", &s.groups},
            {"colorSets", &s.colorSets}};
}

json SnapshotToJson(usgSnapshot s) {
    json out = json::object();
    for (auto& [name, map] : Maps(s)) {
        json entries = json::object();
        // JSON object keys are strings, so id 7 is written as "7". Entries follow the unordered
        // map's iteration order.
        for (const auto& [id, value] : *map) entries[std::to_string(id)] = value;
        out[name] = entries;
    }
    return out;
}

usgSnapshot SnapshotFromJson(const json& in) {
    usgSnapshot s;
    if (!in.is_object()) return s;
    for (auto& [name, map] : Maps(s)) {
        auto it = in.find(name);
        if (it == in.end() || !it->is_object()) continue;
        for (const auto& [key, value] : it->items()) {
            auto id = ParseLong(key);
            // Keys that are not whole numbers, ids outside 1..INT32_MAX and non-string values are
            // dropped silently, so "0" or "-3" never reach a map.
            if (!id || *id <= 0 || *id > INT32_MAX || !value.is_string()) continue;
            (*map)[static_cast<int32_t>(*id)] = value.get<std::string>();
        }
    }
    return s;
}

// Entries of before that are gone from now: what was removed since.
usgSnapshot RemovedSince(usgSnapshot before, usgSnapshot now) {
    usgSnapshot removed;
    auto b = Maps(before), n = Maps(now), r = Maps(removed);
    for (size_t i = 0; i < b.size(); ++i) {
        for (const auto& [id, value] : *b[i].second) {
            // Only presence counts, so an entry whose value changed under the same id is not
            // reported. With notes {1:a, 2:b} before and {2:c} now, the result holds {1:a}.
            if (!n[i].second->count(id)) (*r[i].second)[id] = value;
        }
    }
    return removed;
}

// The common ground of a merge: what was exchanged, with what the other side removed since
// (as it was when they last saw it).
usgSnapshot MergeBase(usgSnapshot exchanged, usgSnapshot removed) {
    auto e = Maps(exchanged), r = Maps(removed);
    for (size_t i = 0; i < e.size(); ++i) {
        // Where an id is in both, the removed value wins: exchanged {3:x} with removed {3:y, 4:z}
        // gives {3:y, 4:z}.
        for (const auto& [id, value] : *r[i].second) (*e[i].second)[id] = value;
    }
    return exchanged;
}

std::string Text(const json& object, const char* name) {
    auto it = object.find(name);
    // A missing member, or one of another JSON type, reads as an empty string.
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string NowUtc() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// A path of the library folder a position may name: relative, without "..".
bool IsPlainRelativePath(const std::string& path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.front() == '\\') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // Each component between separators is tested, and only one that is exactly ".." rejects.
        // So "a/../b" fails while "a/..b" and "a/./b" pass.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        // When end reaches the size, start moves past it and the loop ends; a trailing separator
        // yields one last empty component.
        start = end + 1;
    }
    return true;
}

// ---- the exchange store ----

struct Exchange {
    usgSnapshot annotations;
    std::map<std::string, std::string> answers;  // "row/column" -> answer
};

std::string AnswerKey(const std::string& row, const std::string& column) {
    return row + "/" + column;
}

Exchange ReadExchange(const std::string& path) {
    Exchange e;
    // A missing file, as before the first exchange, gives an empty exchange.
    if (!FileExists(path)) return e;
    // With exceptions off, bad text becomes a discarded value, which is not an object and so
    // returns early on the next line.
    json in = json::parse(ffgetFileAsString(path), nullptr, false);
    if (!in.is_object()) return e;  // a damaged memory only makes the next merge cautious
    if (auto it = in.find("annotations"); it != in.end()) e.annotations = SnapshotFromJson(*it);
    // Only string answers are kept.
    if (auto it = in.find("answers"); it != in.end() && it->is_object()) {
        for (const auto& [key, value] : it->items())
            if (value.is_string()) e.answers[key] = value.get<std::string>();
    }
    return e;
}

void WriteExchange(const std::string& path, const usgRecords& annotations,
                   const std::vector<dmrAnswerRow>& answers) {
    json out = json::object();
    // The annotations are stored as a snapshot: the same id-to-text maps that ReadExchange reads
    // back.
    out["annotations"] = SnapshotToJson(TakeSnapshot(annotations));
    json a = json::object();
    for (const auto& row : answers)
        for (const auto& [column, value] : row.columns) a[AnswerKey(row.row, column)] = value;
    out["answers"] = a;
    const std::string folder = GetParentFolder(path);
    // The parent folder is created if it is missing, so the atomic write has somewhere to write.
    if (!FolderExists(folder)) MakePrivateFolder(folder);
    WriteFileAtomically(path, out.dump(1) + "\n");
}

// ---- answers ----

dmrCoursePages CoursePages(const dmrLearnerStores& stores, UserInterface* ui) {
    return dmrCoursePages({stores.dmrRoot, {}, stores.answersFile}, dmrLanguage{}, ui);
}

std::vector<dmrAnswerRow> ReadAnswers(const dmrLearnerStores& stores, UserInterface* ui) {
    std::vector<dmrAnswerRow> rows;
    // A publication without a course folder has no answers.
    if (stores.dmrRoot.empty()) return rows;
    XmlDocument progress = CoursePages(stores, ui).LoadProgress();
    xmlNodePtr root = progress.Root();
    // A progress document whose root is not "rows" gives no rows rather than an error.
    if (!root || NodeName(root) != "rows") return rows;
    for (xmlNodePtr row : ChildElements(root)) {
        if (NodeName(row) != "row") continue;
        xmlChar* id = xmlGetProp(row, BAD_CAST "id");
        dmrAnswerRow answer;
        // xmlGetProp returns a string the caller owns. It is copied into the answer and then
        // released, and rows without an id are skipped.
        answer.row = id ? reinterpret_cast<const char*>(id) : "";
        xmlFree(id);
        if (answer.row.empty()) continue;
        // Each column is read from the row's child named with "ans" appended, so "col4" comes from
        // "col4ans". All three are added even when empty.
        for (const char* column : kAnswerColumns)
            answer.columns.emplace_back(column, xGetNodeText(row, std::string(column) + "ans"));
        rows.push_back(std::move(answer));
    }
    return rows;
}

// Takes the record's answers where this reader's are as they were at the last exchange (or
// empty); an answer changed on both sides stays as it is here.
void MergeAnswers(const dmrLearnerRecord& record, const dmrLearnerStores& stores,
                  const Exchange& exchanged, UserInterface* ui, dmrImportOutcome& outcome) {
    // There is nothing to merge without a course folder here or answers in the record.
    if (stores.dmrRoot.empty() || record.answers.empty()) return;
    std::map<std::string, std::string> mine;
    for (const auto& row : ReadAnswers(stores, ui))
        for (const auto& [column, value] : row.columns) mine[AnswerKey(row.row, column)] = value;
    std::map<std::string, std::string> taken;
    for (const auto& row : record.answers) {
        for (const auto& [column, theirs] : row.columns) {
            const std::string key = AnswerKey(row.row, column);
            auto here = mine.find(key);
            if (here == mine.end() || here->second == theirs) continue;  // no such question here
            auto base = exchanged.answers.find(key);
            // Theirs replaces mine when mine is empty or still equals the last exchanged answer.
            // Example: exchanged "A", mine "A", theirs "B" gives "B"; with mine "C" instead, "C"
            // is kept and counted. With no exchanged answer, a non-empty answer here is kept.
            const bool unchangedHere = here->second.empty() || (base != exchanged.answers.end() &&
                                                                base->second == here->second);
            if (unchangedHere) {
                // StoreAnswers looks answers up by column, underscore and row, so column col4 of
                // row 12 is "col4_12", not the "12/col4" key used for comparing.
                taken[column + std::string("_") + row.row] = theirs;
                ++outcome.answersTaken;
            } else {
                ++outcome.answersKept;
            }
        }
    }
    // The progress file is rewritten only when at least one answer was taken.
    if (taken.empty()) return;
    CoursePages(stores, ui).StoreAnswers([&](const std::string& id) -> std::optional<std::string> {
        auto it = taken.find(id);
        if (it == taken.end()) return std::nullopt;
        return it->second;
    });
}

}  // namespace

// ---- the record file ----

std::string WriteLearnerRecord(const dmrLearnerRecord& record) {
    json out = json::object();
    out["type"] = kRecordType;
    out["version"] = kRecordVersion;
    out["learner"] = record.learner;
    out["written"] = record.written;
    out["publication"] = {{"projectFile", record.projectFileName}, {"title", record.title}};
    if (record.position) {
        const ReadingPosition& p = *record.position;
        out["position"] = {{"spineFile", p.spineFile},
                           {"leaf", p.leafID},
                           {"libraryPage", p.libraryPage},
                           {"layout", p.layoutID},
                           {"zoom", p.zoom}};
    }
    json answers = json::array();
    for (const auto& row : record.answers) {
        json r = {{"row", row.row}};
        for (const auto& [column, value] : row.columns) r[column] = value;
        answers.push_back(r);
    }
    out["answers"] = answers;
    // The Web Annotation export is parsed back so it is embedded as a JSON object, not a quoted
    // string. Its title falls back to the project file name.
    out["annotations"] = json::parse(ExportWebAnnotations(
        record.annotations, record.title.empty() ? record.projectFileName : record.title));
    out["removed"] = SnapshotToJson(record.removed);
    return out.dump(1) + "\n";
}

dmrLearnerRecord ReadLearnerRecord(const std::string& text, const std::string& source) {
    // Parsing with exceptions off turns bad text into a discarded value, which is reported here as
    // an Error naming source.
    json in = json::parse(text, nullptr, false);
    if (in.is_discarded() || !in.is_object())
        throw Error("The learner's record " + source + " is not JSON");
    if (Text(in, "type") != kRecordType)
        throw Error("The file " + source + " is not a learner's record");
    // Any integer up to kRecordVersion is accepted. A missing or non-integer version is refused
    // with the same message as a newer one.
    auto version = in.find("version");
    if (version == in.end() || !version->is_number_integer() ||
        version->get<long long>() > kRecordVersion)
        throw Error("The learner's record " + source +
                    " was written by a newer version of the reader");
    dmrLearnerRecord r;
    r.learner = Text(in, "learner");
    r.written = Text(in, "written");
    if (auto p = in.find("publication"); p != in.end() && p->is_object()) {
        r.projectFileName = Text(*p, "projectFile");
        r.title = Text(*p, "title");
    }
    // A record must name its publication, because ApplyLearnerRecord matches on this name.
    if (r.projectFileName.empty())
        throw Error("The learner's record " + source + " names no publication");
    // A position that fails the checks below is dropped without failing the record.
    if (auto p = in.find("position"); p != in.end() && p->is_object()) {
        ReadingPosition pos;
        pos.spineFile = Text(*p, "spineFile");
        pos.libraryPage = Text(*p, "libraryPage");
        pos.layoutID = Text(*p, "layout");
        auto leaf = p->find("leaf");
        if (leaf != p->end() && leaf->is_number_integer()) pos.leafID = leaf->get<long>();
        // A finite zoom is clamped into 0.1..10, so 25 becomes 10; NaN or infinity leaves the zoom
        // unset here.
        auto zoom = p->find("zoom");
        if (zoom != p->end() && zoom->is_number() && std::isfinite(zoom->get<double>()))
            pos.zoom = std::clamp(zoom->get<double>(), 0.1, 10.0);
        // Only a place inside the publication: a spine file name and a relative page.
        if (pos.spineFile.find_first_of("/\\") == std::string::npos &&
            IsPlainRelativePath(pos.libraryPage) && pos.leafID >= 0)
            r.position = pos;
    }
    // Rows without a row name are skipped. A row keeps only the columns it contains, so it may
    // hold fewer than three, and a non-string value reads as empty.
    if (auto a = in.find("answers"); a != in.end() && a->is_array()) {
        for (const auto& row : *a) {
            if (!row.is_object() || Text(row, "row").empty()) continue;
            dmrAnswerRow answer{Text(row, "row"), {}};
            for (const char* column : kAnswerColumns)
                if (row.contains(column)) answer.columns.emplace_back(column, Text(row, column));
            r.answers.push_back(std::move(answer));
        }
    }
    if (auto a = in.find("annotations"); a != in.end() && a->is_object()) {
        std::vector<std::string> problems;
        // The annotations object is dumped back to text for the Web Annotation reader.
        r.annotations = ReadWebAnnotations(a->dump(), source, problems);
    }
    if (auto removed = in.find("removed"); removed != in.end())
        r.removed = SnapshotFromJson(*removed);
    return r;
}

dmrLearnerRecord ReadLearnerRecordFile(const std::string& path) {
    if (!FileExists(path)) throw Error("The learner's record " + path + " does not exist");
    // The size is checked before the whole file is read into memory.
    if (!FileFitsLimit(path, kSettingsFileLimit))
        throw Error(TooLargeMessage(path, kSettingsFileLimit));
    return ReadLearnerRecord(ffgetFileAsString(path), path);
}

// ---- this machine's side ----

std::string DefaultLearnerName() {
    if (const passwd* pw = getpwuid(getuid())) {
        std::string full = pw->pw_gecos ? pw->pw_gecos : "";
        // Only the first comma-separated field of the account's GECOS entry is the full name; with
        // no comma the whole entry is kept.
        full = full.substr(0, full.find(','));
        if (!full.empty()) return full;
        if (pw->pw_name) return pw->pw_name;
    }
    // Without an account entry, or with neither name set, the USER variable is used, and "" when
    // it is unset.
    const char* user = std::getenv("USER");
    return user ? user : "";
}

dmrLearnerStores LearnerStores(const ProjectSettings& project, const usgUsrSig& sig) {
    const UserFolders folders = UserFolders::FromEnvironment();
    dmrLearnerStores s;
    // The course folder name is matched case-insensitively under the library folder and kept only
    // if it exists.
    const std::string dmrRoot = FindCaseInsensitive(JoinPath(project.LibraryFolder, "dmrroot"));
    if (FolderExists(dmrRoot)) s.dmrRoot = dmrRoot;
    s.answersFile = CourseAnswersFile(folders.data, project.RootFolder);
    s.positionsFile = JoinPath(folders.data, "positions.txt");
    // The exchange file sits beside the annotations file. A file not of the default name gets its
    // own, so a file named N gives "N.learner-exchange.json".
    s.exchangeFile = JoinPath(GetParentFolder(sig.FileName()),
                              GetFileName(sig.FileName()) == kUserSignatureFileName
                                  ? std::string(kExchangeFileName)
                                  : GetFileName(sig.FileName()) + "." + kExchangeFileName);
    return s;
}

dmrLearnerRecord CollectLearnerRecord(const ProjectSettings& project, const usgUsrSig& sig,
                                      const dmrLearnerStores& stores, const std::string& learner,
                                      UserInterface* ui) {
    dmrLearnerRecord r;
    r.learner = learner;
    r.written = NowUtc();
    r.projectFileName = GetFileName(project.ProjectFile);
    r.title = project.Name;
    r.answers = ReadAnswers(stores, ui);
    ReadingPositions positions;
    positions.Load(stores.positionsFile);
    r.position = positions.Find(project.ProjectFile);
    // The record shares the signature's objects: it is only written out.
    r.annotations = static_cast<const usgRecords&>(sig);
    // The removals are computed from the previous exchange before the next line overwrites it. In
    // the other order, the exchange would equal the current snapshot and nothing would ever count
    // as removed.
    r.removed = RemovedSince(ReadExchange(stores.exchangeFile).annotations, TakeSnapshot(sig));
    WriteExchange(stores.exchangeFile, r.annotations, r.answers);
    return r;
}

dmrImportOutcome ApplyLearnerRecord(const dmrLearnerRecord& record, const ProjectSettings& project,
                                    usgUsrSig& sig, const dmrLearnerStores& stores,
                                    UserInterface* ui) {
    const std::string ours = GetFileName(project.ProjectFile);
    // Project file names are compared ignoring ASCII letter case.
    if (!EqualsIgnoreCaseAscii(record.projectFileName, ours))
        throw Error("The learner's record is of the publication " + record.projectFileName +
                    ", not of " + ours);
    dmrImportOutcome outcome;
    // The exchange is read once, before anything changes, so annotations and answers merge against
    // the same last exchange.
    const Exchange exchanged = ReadExchange(stores.exchangeFile);
    outcome.annotationsChanged =
        MergeFromDisk(sig, record.annotations, MergeBase(exchanged.annotations, record.removed));
    MergeAnswers(record, stores, exchanged, ui, outcome);
    if (record.position) {
        ReadingPositions positions;
        positions.Load(stores.positionsFile);
        // The stored position for this project file is replaced, then the positions file is saved.
        positions.Put(project.ProjectFile, *record.position);
        positions.Save();
        outcome.positionTaken = true;
    }
    // The new exchange holds the record's annotations and answers as received, not the merged
    // result.
    WriteExchange(stores.exchangeFile, record.annotations, record.answers);
    return outcome;
}

}  // namespace folia
