#pragma once
// The result state of one browser object: the record set of the last query, the results page
// definition, the window of records on show and the paging commands over it. Form values are
// read and pages shown through an ezResultPane; messages and the wait window go through the
// UserInterface.
//
// Every operation either completes or leaves the state as it was: a query or rendering error
// hides the wait window, shows the message and returns false.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "dbpages/ez_result.h"

namespace folia {

class ezcObject;
class ezRecordset;
class ezResultPane;
class UserInterface;

inline constexpr long kResultsPageSize = 5;
inline constexpr long kShowAllLimit = 20;
inline constexpr long kShowAllTooMany = 11;
inline constexpr const char* kTooManyResultsMessage = "Too many results to show all. ";
inline constexpr const char* kRegisteredSearchResults = "TravelAgentsResults.ezc";

class ezResultPaging {
  public:
    // libraryFolder and tempFolder default to the current project's.
    ezResultPaging(ezResultPane& pane, UserInterface& ui, std::string libraryFolder = {},
                   std::string tempFolder = {}, std::string configFolder = {});

    // The definition of the page shown in the pane; its form elements are read at submission.
    void SetCurrentPageDef(std::shared_ptr<ezcObject> def) { currentPageDef_ = std::move(def); }
    const std::shared_ptr<ezcObject>& CurrentPageDef() const { return currentPageDef_; }
    // How long reading the form waits for an element the page lacks (default 10 seconds).
    void SetFormWaitLimit(std::chrono::milliseconds limit) { formWaitLimit_ = limit; }

    // Submission, results-page link (linkActionData: the link's ActionData, empty for none) and
    // detail link (sFilterIN "detail.ezc|record ID" while results are on show).
    bool actionGoToResults(const std::string& linkActionData, const std::string& sFilterIN,
                           const std::string& sResultPage);
    // The registered search on the link's ActionData.
    bool RegisterSearchOnCounty(const std::string& linkActionData);
    // Shows records lFirst to lLast (lLast is lowered to the record count).
    bool MoveResults(long& lFirst, long& lLast, const std::string& sOutputMessage);
    bool resNext5();
    bool resPrev5();
    bool resFirst5();
    bool resLast5();
    bool resShowAll();
    // Shows the page of a page definition (from the temporary folder when asked).
    bool actionGoToEZCpage(const std::string& sEZCfileSpec, bool bOpenFromTempfiles);

    bool resCanDoFirst() const { return resultsActive_ && firstShown_ > 1; }
    bool resCanDoPrev() const { return resultsActive_ && firstShown_ > 1; }
    bool resCanDoNext() const { return resultsActive_ && lastShown_ < resultCount_; }
    bool resCanDoLast() const { return resultsActive_ && lastShown_ < resultCount_; }
    bool resCanDoAll() const { return resultsActive_ && resultCount_ > 1; }

    bool ResultsActive() const { return resultsActive_; }
    // Leaving the results (false) also ends a detail view: the record set loses its detail
    // filter, so the next submission runs its own query.
    void SetResultsActive(bool value);
    // A page has loaded in the pane. Any page but the one the results showed last means the
    // reader has left a detail view on show, which then ends (as with SetResultsActive(false),
    // but the result list stays available for paging).
    void PageLoaded(const std::string& path);
    int32_t ResultCount() const { return resultCount_; }
    int32_t FirstShown() const { return firstShown_; }
    int32_t LastShown() const { return lastShown_; }
    int32_t SavedFirst() const { return savedFirst_; }
    int32_t SavedLast() const { return savedLast_; }
    bool DetailFilterActive() const { return detailFilterActive_; }
    const std::string& ResultsPageFile() const { return resultsPageFile_; }
    const std::string& DetailPageFile() const { return detailPageFile_; }
    const std::shared_ptr<ezRecordset>& ResultsRecordset() const { return resultsRecordset_; }
    const std::shared_ptr<ezcObject>& ResultPageDef() const { return resultPageDef_; }
    // The last generated page shown.
    const std::string& LastShownPage() const { return lastPage_; }

  private:
    template <typename Work>
    bool Guarded(const std::string& waitText, Work work);
    void ReadForm();
    std::shared_ptr<ezcObject> OpenDefinition(const std::string& name) const;
    std::string Render(const std::shared_ptr<ezcObject>& def,
                       const std::shared_ptr<ezRecordset>& records, long pageSize, long first,
                       const std::string& message);
    void Show(const std::string& path);
    void Submit(const std::string& linkActionData, const std::string& sResultPage);
    // Renders the first page of a new record set and makes it the result list on show.
    void ShowNewResults(const std::shared_ptr<ezRecordset>& records,
                        const std::string& resultsPageFile);
    void ReturnFromDetail();
    void EndDetailView();
    void ShowDetail(const std::string& sFilterIN);

    ezResultPane& pane_;
    UserInterface& ui_;
    std::string libraryFolder_;
    std::string tempFolder_;
    std::chrono::milliseconds formWaitLimit_{10000};

    std::shared_ptr<ezcObject> currentPageDef_;
    std::shared_ptr<ezRecordset> resultsRecordset_;
    std::shared_ptr<ezcObject> resultPageDef_;
    std::unique_ptr<ezResult> resultBuilder_;
    std::string configFolder_;
    std::string resultsPageFile_;
    std::string detailPageFile_;
    bool resultsActive_ = false;
    int32_t resultCount_ = 0;
    int32_t firstShown_ = 0;
    int32_t lastShown_ = 0;
    bool detailFilterActive_ = false;
    int32_t savedFirst_ = 0;
    int32_t savedLast_ = 0;
    std::string lastPage_;
};

}  // namespace folia
