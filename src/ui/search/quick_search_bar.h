#pragma once
// The quick search controls of the main window: the quick search box "txtQuickSearch" with its
// suggestions from the index's word list, and the buttons that open the lists of recent searches
// ("cmdRecentSearches") and of the current results ("cmdResults").

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "search/recent_searches.h"
#include "search/word_suggestions.h"

namespace folia {
class FullTextSearch;
}

namespace folia::ui {

class frmResultList;

inline constexpr const char* kQuickSearchRestingText = "quick search...";

class QuickSearchBar : public QWidget {
    Q_OBJECT
  public:
    struct Actions {
        // Runs the search for the text typed (Enter in the box).
        std::function<void(const std::string&)> search;
        // Does what an entry of the recent-searches or results list asks for.
        std::function<void(const ResultListChoice&)> choose;
        // The index has loaded (or failed): the window refreshes what depends on it.
        std::function<void()> indexChanged;
        // What the lists show instead of the search component's searches and results (a
        // course's); nullptr for the search component's.
        std::function<const SearchListSource*()> lists;
    };

    QuickSearchBar(FullTextSearch& search, Actions actions, QWidget* parent = nullptr);
    ~QuickSearchBar() override;

    QLineEdit* txtQuickSearch() const { return txtQuickSearch_; }
    QToolButton* cmdRecentSearches() const { return cmdRecentSearches_; }
    QToolButton* cmdResults() const { return cmdResults_; }
    frmResultList* ResultList() const { return resultList_; }
    QCompleter* Completer() const { return completer_; }
    // The word suggestions are ready (the index has loaded and its word list is sorted).
    bool SuggestionsReady() const { return suggestions_ != nullptr; }

    // Opens the list below its button, in recent-searches or results mode.
    void ShowResultList(bool recentSearches);
    // Waits for the word list's sorting and forgets the suggestions (the project closes).
    void Stop();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnEnter();
    void OnTextEdited(const QString& text);
    void WatchIndex();

    FullTextSearch& search_;
    Actions actions_;
    QLineEdit* txtQuickSearch_;
    QToolButton* cmdRecentSearches_;
    QToolButton* cmdResults_;
    frmResultList* resultList_;
    QCompleter* completer_;
    QStringListModel* completions_;
    QTimer tmrIndexWatch_;
    std::future<std::shared_ptr<const WordSuggestions>> sorting_;
    std::shared_ptr<const WordSuggestions> suggestions_;
    bool searching_ = false;
};

}  // namespace folia::ui
