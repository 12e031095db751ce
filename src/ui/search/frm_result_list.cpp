/*
 * A popup list: zelShow fills it from source_ in the chosen mode, sizes it, keeps it on screen
 * horizontally and slides it open. Choose turns a row into a ResultListChoice, hides the popup and
 * hands the choice to choose_. The list's event filter closes the popup when the list loses focus
 * and chooses the current row on Enter.
 */
#include "ui/search/frm_result_list.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/search/slide_open_window.h"
#include "ui/twips.h"

namespace folia::ui {

frmResultList::frmResultList(Source source, Chooser choose, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      source_(std::move(source)),
      choose_(std::move(choose)),
      lstResults_(new QListWidget(this)) {
    setObjectName(QStringLiteral("frmResultList"));
    lstResults_->setObjectName(QStringLiteral("lstResults"));
    lstResults_->setAccessibleName(tr("Search results"));
    tmrScroll_.setObjectName(QStringLiteral("tmrScroll"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lstResults_);
    connect(lstResults_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Choose(lstResults_->row(item)); });
    // The filter sits on the list rather than the window because the list holds the focus while
    // the popup is open.
    lstResults_->installEventFilter(this);
}

void frmResultList::zelShow(long left, long top, bool recentSearches) {
    mode_ = recentSearches ? ResultListMode::RecentSearches : ResultListMode::Results;
    lstResults_->clear();
    for (const std::string& entry : ResultListEntries(source_(), mode_)) {
        lstResults_->addItem(QString::fromStdString(entry));
    }
    // Between 3 and 12 rows are shown, however many entries there are; each row takes 5/4 of the
    // font height, plus 6 px. With 20 entries and a 16 px font: 12 rows, 12*16*5/4+6 = 246 px
    // high, always 360 px wide.
    const int rows = std::clamp(lstResults_->count(), 3, 12);
    const int height = rows * lstResults_->fontMetrics().height() * 5 / 4 + 6;
    QRect at(TwipsToPixels(left), TwipsToPixels(top), 360, height);
    // Kept on the screen it opens on.
    if (QScreen* screen = QGuiApplication::screenAt(at.topLeft())) {
        const QRect room = screen->availableGeometry();
        // Only the left edge is adjusted: the right edge is pulled inside the screen's available
        // area, but never past its left edge.
        at.moveLeft(std::max(room.left(), std::min(at.left(), room.right() + 1 - at.width())));
    }
    setGeometry(at);
    SlideOpenWindow(*this, tmrScroll_);
    // The first row is current, so Enter chooses it at once.
    if (lstResults_->count() > 0) lstResults_->setCurrentRow(0);
    lstResults_->setFocus(Qt::PopupFocusReason);
}

void frmResultList::Choose(int k) {
    ResultListChoice choice = ResultListChoose(source_(), mode_, k);
    // The popup is hidden before the chooser runs, and a choice of kind None is dropped.
    hide();
    if (choice.kind != ResultListChoice::Kind::None && choose_) choose_(choice);
}

bool frmResultList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstResults_) {
        if (event->type() == QEvent::FocusOut && isVisible()) {
            hide();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                lstResults_->currentRow() >= 0) {
                Choose(lstResults_->currentRow());
                // Enter is consumed so the list does not act on it as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace folia::ui
