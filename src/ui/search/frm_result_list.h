#pragma once
// The drop-down list of the recent-searches and results buttons: opened at a screen position in
// one of its two modes, it slides open and closes when the list loses the focus; choosing an
// entry hands what it asks for to the window and closes the list.

#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "search/recent_searches.h"

namespace folia::ui {

class frmResultList : public QWidget {
    Q_OBJECT
  public:
    using Chooser = std::function<void(const ResultListChoice&)>;
    // source gives what the lists show when they open: the search component's or a course's
    // recent searches and results.
    using Source = std::function<const SearchListSource&()>;
    frmResultList(Source source, Chooser choose, QWidget* parent = nullptr);

    // Fills the list for the mode and opens it with its top left corner at the screen position
    // (twips), sliding open.
    void zelShow(long left, long top, bool recentSearches);

    QListWidget* lstResults() const { return lstResults_; }
    QTimer& tmrScroll() { return tmrScroll_; }
    ResultListMode Mode() const { return mode_; }
    // Chooses the entry at list position k, as a click does.
    void Choose(int k);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Source source_;
    Chooser choose_;
    QListWidget* lstResults_;
    QTimer tmrScroll_;
    ResultListMode mode_ = ResultListMode::Results;
};

}  // namespace folia::ui
