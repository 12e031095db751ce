/*
 * Drives the results pane. A form submission runs the current page definition's query and shows
 * its first window of records. The paging actions render other windows of the same record set, and
 * a detail link narrows that record set with an "ID = value" filter and renders another
 * definition. Each action runs through Guarded, which shows a wait text and turns any exception
 * into a message box and a false result. The window, count and definition kept here are set only
 * after a page has rendered.
 */
#include "dbpages/ez_result_paging.h"

#include <algorithm>
#include <thread>

#include "dbpages/ez_db_connection.h"
#include "dbpages/ez_recordset.h"
#include "dbpages/ez_result_pane.h"
#include "dbpages/ezc_object.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

namespace {

constexpr const char* kPleaseWait = "Please Wait...";
constexpr const char* kBuildingResults = "Building Results...";

}  // namespace

ezResultPaging::ezResultPaging(ezResultPane& pane, UserInterface& ui, std::string libraryFolder,
                               std::string tempFolder, std::string configFolder)
    : pane_(pane),
      ui_(ui),
      libraryFolder_(std::move(libraryFolder)),
      tempFolder_(std::move(tempFolder)),
      configFolder_(std::move(configFolder)) {}

void ezResultPaging::SetResultsActive(bool value) {
    // Leaving the results ends any detail view first, which drops its filter from the record set.
    if (!value) EndDetailView();
    resultsActive_ = value;
}

void ezResultPaging::PageLoaded(const std::string& path) {
    // Generated pages have names of their own, so the name tells the page.
    if (detailFilterActive_ && GetFileName(path) != GetFileName(lastPage_)) EndDetailView();
}

void ezResultPaging::EndDetailView() {
    if (!detailFilterActive_) return;
    // The flag is cleared before ClearFilter, so a failure there still ends the detail view.
    detailFilterActive_ = false;
    if (!resultsRecordset_) return;
    try {
        resultsRecordset_->ClearFilter();
    } catch (const std::exception& e) {
        // The record set is replaced by the next submission; nothing shows it meanwhile.
        DebugLog(std::string("Ending the detail view: ") + e.what());
    }
}

template <typename Work>
bool ezResultPaging::Guarded(const std::string& waitText, Work work) {
    ResetDatabaseCancel();
    if (!waitText.empty()) ui_.ShowProgress(waitText);
    try {
        work();
    } catch (const std::exception& e) {
        // On failure the progress is hidden even for an action without wait text. The message is
        // then shown and false returned, so the exception goes no further.
        ui_.HideProgress();
        ui_.ShowMessage(e.what(), kApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    if (!waitText.empty()) ui_.HideProgress();
    return true;
}

std::shared_ptr<ezcObject> ezResultPaging::OpenDefinition(const std::string& name) const {
    auto def = std::make_shared<ezcObject>();
    // Empty folders leave the definition's own defaults. The name is resolved under the library
    // folder, and only a missing file throws here.
    if (!libraryFolder_.empty()) def->SetLibraryFolder(libraryFolder_);
    if (!tempFolder_.empty()) def->SetTempFolder(tempFolder_);
    def->SetUserInterface(&ui_);
    std::string path = ResolvePublicationPath(def->LibraryFolder(), name);
    if (def->OpenFromFile(path) == kEzcFileMissing)
        throw Error("The page definition " + path + " does not exist.");
    return def;
}

std::string ezResultPaging::Render(const std::shared_ptr<ezcObject>& def,
                                   const std::shared_ptr<ezRecordset>& records, long pageSize,
                                   long first, const std::string& message) {
    // One renderer is made on first use and reused; it is given the definition and records again
    // for each page.
    if (!resultBuilder_) resultBuilder_ = std::make_unique<ezResult>(&ui_, configFolder_);
    resultBuilder_->Initialize(def, records);
    return resultBuilder_->GetOutput(pageSize, first, message);
}

void ezResultPaging::Show(const std::string& path) {
    // lastPage_ is set before navigating, so PageLoaded compares the page that loads with this
    // one.
    lastPage_ = path;
    pane_.NavigateSelfStarted(path);
}

void ezResultPaging::ReadForm() {
    ezcObject& def = *currentPageDef_;
    for (const auto& element : def.HTMLFormElements) {
        // Only elements bound to a database field are read. Other tags and other INPUT types are
        // logged and skipped.
        if (element->AssocDBFieldName.empty()) continue;
        const std::string tag = ToUpperAscii(element->TagName);
        std::string property;
        bool checkbox = false;
        if (tag == "INPUT") {
            const std::string type = ToUpperAscii(element->hfeType);
            if (type == "CHECKBOX") {
                property = "checked";
                checkbox = true;
            } else if (type == "PASSWORD" || type == "RADIO" || type == "TEXT") {
                property = "value";
            } else {
                DebugLog("Unhandled INPUT HFE: " + type);
                continue;
            }
        } else if (tag == "TEXTAREA" || tag == "SELECT") {
            property = "value";
        } else {
            DebugLog("Unhandled HFE: " + tag);
            continue;
        }
        // The page may still be being built: wait for the element, but not forever.
        const auto deadline = std::chrono::steady_clock::now() + formWaitLimit_;
        std::optional<std::string> value;
        while (!(value = pane_.ElementProperty(element->ID, property))) {
            if (std::chrono::steady_clock::now() >= deadline)
                throw Error("The page has no form element with the id \"" + element->ID +
                            "\", which its definition " + def.FilePath + " lists.");
            ui_.ProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A checkbox becomes "True" when the pane reports "true" in any case, and "False"
        // otherwise.
        if (checkbox) *value = EqualsIgnoreCaseAscii(*value, "true") ? "True" : "False";
        element->SetData(*value);
    }
}

void ezResultPaging::Submit(const std::string& linkActionData, const std::string& sResultPage) {
    if (!currentPageDef_)
        throw Error("The page shown has no page definition, so it cannot be submitted.");
    // The form is read into the definition and copied to its database fields; only then is the
    // query run.
    ReadForm();
    currentPageDef_->CopyFieldDataToEZDB();
    std::shared_ptr<ezRecordset> records = currentPageDef_->RunQuery();
    // The explicit results page wins over the link's data. With neither, the query has already run
    // but nothing is shown.
    const std::string name = !sResultPage.empty() ? sResultPage : linkActionData;
    if (name.empty()) throw Error("The search names no results page definition.");
    ShowNewResults(records, name);
}

void ezResultPaging::ShowNewResults(const std::shared_ptr<ezRecordset>& records,
                                    const std::string& resultsPageFile) {
    auto def = OpenDefinition(resultsPageFile);
    // The first window starts at record 1. lastShown_ below is set to a full page even when there
    // are fewer records.
    std::string page = Render(def, records, kResultsPageSize, 0, "");
    resultsRecordset_ = records;
    resultPageDef_ = def;
    resultsPageFile_ = resultsPageFile;
    detailFilterActive_ = false;
    resultsActive_ = true;
    firstShown_ = 1;
    lastShown_ = kResultsPageSize;
    resultCount_ = static_cast<int32_t>(records->RecordCount());
    Show(page);
}

void ezResultPaging::ReturnFromDetail() {
    auto& records = *resultsRecordset_;
    // The detail filter is lifted to render the full results again. It is put back if opening or
    // rendering fails, so the detail view stays as it was.
    const std::string filter = records.Filter();
    records.ClearFilter();
    std::shared_ptr<ezcObject> def;
    std::string page;
    try {
        def = OpenDefinition(resultsPageFile_);
        // savedFirst_ is the first record of the window shown before the detail view; GetOutput
        // treats 0 as 1.
        page = Render(def, resultsRecordset_, kResultsPageSize, savedFirst_, "");
    } catch (...) {
        if (!filter.empty()) records.SetFilter(filter);
        throw;
    }
    detailFilterActive_ = false;
    resultPageDef_ = def;
    resultsActive_ = true;
    resultCount_ = static_cast<int32_t>(records.RecordCount());
    // Paging goes on from the window shown: the five records from SavedFirst.
    firstShown_ = std::max<int32_t>(savedFirst_, 1);
    // Example with a page size of five: savedFirst_ 6 and 8 records give the window 6 to 8.
    lastShown_ = std::min<int32_t>(firstShown_ + kResultsPageSize - 1, resultCount_);
    Show(page);
}

void ezResultPaging::ShowDetail(const std::string& sFilterIN) {
    // The link is file|id, split at the first bar: "detail.ezc|42" opens detail.ezc on the records
    // filtered by ID = 42.
    const size_t bar = sFilterIN.find('|');
    if (bar == std::string::npos)
        throw Error("The detail link \"" + sFilterIN + "\" names no record.");
    const std::string file = sFilterIN.substr(0, bar);
    const std::string id = sFilterIN.substr(bar + 1);
    auto& records = *resultsRecordset_;
    const std::string previous = records.Filter();
    // The filter is applied before rendering. On failure the previous filter, or none, is restored
    // before the exception is rethrown.
    records.SetFilter("ID = " + id);
    std::shared_ptr<ezcObject> def;
    std::string page;
    try {
        def = OpenDefinition(file);
        page = Render(def, resultsRecordset_, kResultsPageSize, 0, "");
    } catch (...) {
        if (previous.empty())
            records.ClearFilter();
        else
            records.SetFilter(previous);
        throw;
    }
    // The results window is saved so that ReturnFromDetail can show it again.
    savedFirst_ = firstShown_;
    savedLast_ = lastShown_;
    detailFilterActive_ = true;
    detailPageFile_ = file;
    resultPageDef_ = def;
    resultsActive_ = true;
    firstShown_ = 1;
    lastShown_ = kResultsPageSize;
    resultCount_ = static_cast<int32_t>(records.RecordCount());
    Show(page);
}

bool ezResultPaging::actionGoToResults(const std::string& linkActionData,
                                       const std::string& sFilterIN,
                                       const std::string& sResultPage) {
    // A filter given while results are shown opens a detail view. Otherwise an active detail view
    // returns to the results, and anything else submits the form.
    if (resultsActive_ && !sFilterIN.empty() && resultsRecordset_)
        return Guarded(kPleaseWait, [&] { ShowDetail(sFilterIN); });
    return Guarded(kPleaseWait, [&] {
        if (detailFilterActive_ && resultsActive_ && resultsRecordset_)
            ReturnFromDetail();
        else
            Submit(linkActionData, sResultPage);
    });
}

bool ezResultPaging::RegisterSearchOnCounty(const std::string& linkActionData) {
    return Guarded(kPleaseWait, [&] {
        if (!currentPageDef_)
            throw Error("The page shown has no page definition, so it cannot search.");
        ShowNewResults(currentPageDef_->SetupRegSearch(linkActionData), kRegisteredSearchResults);
    });
}

bool ezResultPaging::MoveResults(long& lFirst, long& lLast, const std::string& sOutputMessage) {
    return Guarded(kBuildingResults, [&] {
        if (!resultsRecordset_ || !resultPageDef_) throw Error("There are no results to show.");
        // lLast is capped at the record count and written back through the reference. The window
        // size passed on is lLast - lFirst + 1.
        if (resultCount_ < lLast) lLast = resultCount_;
        std::string page =
            Render(resultPageDef_, resultsRecordset_, lLast - lFirst + 1, lFirst, sOutputMessage);
        resultsActive_ = true;
        firstShown_ = static_cast<int32_t>(lFirst);
        lastShown_ = static_cast<int32_t>(lLast);
        Show(page);
    });
}

bool ezResultPaging::resNext5() {
    if (!resCanDoNext()) return false;
    // With a page size of five and records 1 to 5 shown, this asks for 6 to 10; MoveResults caps
    // 10 at the count.
    long first = lastShown_ + 1, last = lastShown_ + kResultsPageSize;
    return MoveResults(first, last, "");
}

bool ezResultPaging::resPrev5() {
    if (!resCanDoPrev()) return false;
    long first = firstShown_ - kResultsPageSize, last = firstShown_ - 1;
    // A window that started below 6 (after resLast5 of fewer than ten records) steps back to
    // the first five records rather than before the first record.
    if (first < 1) first = 1, last = kResultsPageSize;
    return MoveResults(first, last, "");
}

bool ezResultPaging::resFirst5() {
    if (!resCanDoFirst()) return false;
    long first = 1, last = kResultsPageSize;
    return MoveResults(first, last, "");
}

bool ezResultPaging::resLast5() {
    if (!resCanDoLast()) return false;
    // With 12 records and a page size of five, first is max(1, 8) = 8 and last is 13, which
    // MoveResults caps to 12.
    long first = std::max<long>(1, resultCount_ - (kResultsPageSize - 1));
    long last = resultCount_ + 1;
    return MoveResults(first, last, "");
}

bool ezResultPaging::resShowAll() {
    if (!resCanDoAll()) return false;
    long first = 1;
    // Up to kShowAllLimit records are all shown. Beyond that, only the first kShowAllTooMany are
    // shown, with the too-many message before the header.
    if (resultCount_ <= kShowAllLimit) {
        long last = resultCount_ + 1;
        return MoveResults(first, last, "");
    }
    long last = kShowAllTooMany;
    return MoveResults(first, last, kTooManyResultsMessage);
}

bool ezResultPaging::actionGoToEZCpage(const std::string& sEZCfileSpec, bool bOpenFromTempfiles) {
    // An empty spec returns false without showing any message.
    if (sEZCfileSpec.empty()) return false;
    return Guarded("", [&] {
        ezcObject def;
        if (!libraryFolder_.empty()) def.SetLibraryFolder(libraryFolder_);
        if (!tempFolder_.empty()) def.SetTempFolder(tempFolder_);
        def.SetUserInterface(&ui_);
        std::string path = NormalisePublicationPath(sEZCfileSpec);
        if (def.OpenFromFile(path) == kEzcFileMissing)
            throw Error("The page definition " + path + " does not exist.");
        std::string page;
        // The page is taken either from the temporary folder or from where the definition places
        // it.
        if (bOpenFromTempfiles) {
            page = ResolvePublicationPath(
                def.TempFolder(),
                RelativePagePath(def.AssocHTMLRelativePath, def.AssocHTMLFileName));
        } else {
            page = def.ActualAssocPage();
        }
        def.cancel();
        // The results are marked inactive, which ends any detail filter, before the page is shown.
        SetResultsActive(false);
        Show(page);
    });
}

}  // namespace folia
