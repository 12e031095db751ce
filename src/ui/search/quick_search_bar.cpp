/*
 * Builds the quick search row: a text box with a drop-down of word suggestions, and two buttons
 * that open one result list widget in recent-searches or results mode. A 250 ms timer polls the
 * search component until its index has loaded and tells the window through indexChanged. It then
 * sorts the index's word list on a worker thread and keeps the result as the suggestion source.
 * Typing asks that source for up to twelve criteria. Enter in the box, or in the suggestion popup
 * with nothing chosen, hands the typed text to the search action, and Stop must run before the
 * search component's word list goes away.
 */
#include "ui/search/quick_search_bar.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "search/full_text_search.h"
#include "ui/search/frm_result_list.h"
#include "ui/twips.h"

namespace folia::ui {
namespace {

constexpr size_t kSuggestionLimit = 12;

}  // namespace

QuickSearchBar::QuickSearchBar(FullTextSearch& search, Actions actions, QWidget* parent)
    : QWidget(parent),
      search_(search),
      actions_(std::move(actions)),
      txtQuickSearch_(new QLineEdit(this)),
      cmdRecentSearches_(new QToolButton(this)),
      cmdResults_(new QToolButton(this)),
      resultList_(new frmResultList(
          [this]() -> const SearchListSource& {
              // The list source is asked for again each time the list needs it: a course's source
              // when lists exists and returns one, otherwise the search component itself.
              const SearchListSource* lists = actions_.lists ? actions_.lists() : nullptr;
              return lists ? *lists : search_;
          },
          actions_.choose, this)),
      completer_(new QCompleter(this)),
      completions_(new QStringListModel(this)) {
    setObjectName(QStringLiteral("frpQuickSearch"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 4, 1);
    layout->setSpacing(2);
    auto addWidget = [layout](QWidget* w) { layout->addWidget(w); };

    txtQuickSearch_->setObjectName(QStringLiteral("txtQuickSearch"));
    txtQuickSearch_->setText(QString::fromLatin1(kQuickSearchRestingText));
    txtQuickSearch_->setMinimumWidth(180);
    txtQuickSearch_->setMaximumWidth(260);
    txtQuickSearch_->setToolTip(tr("Search the full text: type words and press Enter"));
    txtQuickSearch_->setAccessibleName(tr("Quick search"));
    txtQuickSearch_->installEventFilter(this);
    addWidget(txtQuickSearch_);
    connect(txtQuickSearch_, &QLineEdit::returnPressed, this, &QuickSearchBar::OnEnter);
    connect(txtQuickSearch_, &QLineEdit::textEdited, this, &QuickSearchBar::OnTextEdited);

    // The suggestions follow the typing; the box keeps its own keys.
    completer_->setModel(completions_);
    // Unfiltered: the popup shows the model's list in the order SuggestCriteria gave, without the
    // completer filtering it again by the typed prefix.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setWidget(txtQuickSearch_);
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), txtQuickSearch_,
            &QLineEdit::setText);
    // The popup takes the keys while it is open, so Enter there has to be caught in eventFilter.
    completer_->popup()->installEventFilter(this);

    auto button = [addWidget](QToolButton* b, const char* name, const QString& text,
                              const QString& tip) {
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        addWidget(b);
    };
    button(cmdRecentSearches_, "cmdRecentSearches", tr("Recent \u25BE"), tr("Recent searches"));
    button(cmdResults_, "cmdResults", tr("Results \u25BE"), tr("Pages found by the last search"));
    connect(cmdRecentSearches_, &QToolButton::clicked, this, [this] { ShowResultList(true); });
    connect(cmdResults_, &QToolButton::clicked, this, [this] { ShowResultList(false); });

    // Polling every 250 ms lets the bar notice the loaded index without a signal from the search
    // component.
    tmrIndexWatch_.setInterval(250);
    connect(&tmrIndexWatch_, &QTimer::timeout, this, &QuickSearchBar::WatchIndex);
    tmrIndexWatch_.start();
}

QuickSearchBar::~QuickSearchBar() {
    Stop();
}

void QuickSearchBar::Stop() {
    tmrIndexWatch_.stop();
    // The sorting task reads the word list through a pointer into search_, so it is waited for
    // before the bar or the project lets go of that list.
    if (sorting_.valid()) sorting_.wait();
    sorting_ = {};
    suggestions_.reset();
}

void QuickSearchBar::WatchIndex() {
    // Second phase: once sorting has begun, each tick only checks whether it has finished; get()
    // takes the suggestions and leaves the future empty.
    if (sorting_.valid()) {
        if (sorting_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        suggestions_ = sorting_.get();
        tmrIndexWatch_.stop();
        return;
    }
    // First phase: nothing happens until the index reports loaded; the flag is read with acquire
    // ordering so that what was written before it was set is visible here.
    if (!search_.SearchInitialised || !search_.IndexLoaded.load(std::memory_order_acquire)) return;
    // indexChanged runs once per load: after it the timer either stops or sorting begins, and
    // later ticks take the first branch.
    if (actions_.indexChanged) actions_.indexChanged();
    if (search_.IndexLoadState != kIndexReady) {
        tmrIndexWatch_.stop();
        return;
    }
    // The word list is sorted away from the window's thread; it is not changed while the
    // project is open.
    const std::vector<IndexWord>* words = &search_.IndexWords;
    sorting_ = std::async(std::launch::async,
                          [words] { return std::make_shared<const WordSuggestions>(*words); });
}

void QuickSearchBar::OnTextEdited(const QString& text) {
    // Until sorting has finished there is nothing to suggest and the popup is left as it was.
    if (!suggestions_) return;
    QStringList list;
    for (const std::string& s :
         SuggestCriteria(*suggestions_, text.toStdString(), kSuggestionLimit)) {
        list.push_back(QString::fromStdString(s));
    }
    completions_->setStringList(list);
    if (list.isEmpty()) {
        completer_->popup()->hide();
    } else {
        completer_->complete();
        // Nothing is chosen until the reader moves into the list: Enter searches what was typed.
        completer_->popup()->setCurrentIndex(QModelIndex());
    }
}

void QuickSearchBar::OnEnter() {
    // The flag stops a second search from starting while the search action is still running, for
    // instance when OnEnter is reached again from the popup's Enter.
    if (searching_) return;
    const QString text = txtQuickSearch_->text();
    completer_->popup()->hide();
    // Blank or whitespace-only text searches nothing and puts the resting text back.
    if (text.trimmed().isEmpty()) {
        txtQuickSearch_->setText(QString::fromLatin1(kQuickSearchRestingText));
        return;
    }
    searching_ = true;
    if (actions_.search) actions_.search(text.toStdString());
    searching_ = false;
}

void QuickSearchBar::ShowResultList(bool recentSearches) {
    QToolButton* b = recentSearches ? cmdRecentSearches_ : cmdResults_;
    // Just below the button, half a button's width to its left.
    const QPoint at = b->mapToGlobal(QPoint(-b->width() / 2, b->height()));
    resultList_->zelShow(PixelsToTwips(at.x()), PixelsToTwips(at.y()), recentSearches);
}

bool QuickSearchBar::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the suggestions with none chosen is Enter in the box.
    if (watched == completer_->popup() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !completer_->popup()->currentIndex().isValid()) {
            completer_->popup()->hide();
            OnEnter();
            // Returning true swallows the key so the completer does not act on it as well.
            return true;
        }
    }
    // Clicking into the box (or reaching it with the keyboard) while it shows its resting text
    // empties it.
    if (watched == txtQuickSearch_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) &&
        txtQuickSearch_->text() == QLatin1String(kQuickSearchRestingText)) {
        // Only the resting text is cleared; a real query stays in the box for editing.
        txtQuickSearch_->clear();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace folia::ui
