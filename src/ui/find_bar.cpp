/*
 * A floating search box laid over a web view: typing, Enter and the arrow buttons each ask the
 * view's page to search, and the page's findTextFinished answer fills the match count. The bar is
 * a child of the view and is placed at its top right by Place, again on each resize of the view
 * while shown. It filters both the view's events and the text box's keys, so Esc and Shift+Enter
 * are handled before the line edit sees them.
 */
#include "ui/find_bar.h"
#include "ui/plain_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace folia::ui {

FindBar::FindBar(QWebEngineView* view)
    : QFrame(view), view_(view), text_(new QLineEdit(this)), count_(new QLabel(this)) {
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    text_->setObjectName(QStringLiteral("findText"));
    text_->setPlaceholderText(tr("Find in page"));
    text_->setClearButtonEnabled(true);
    text_->setAccessibleName(tr("Find in page"));
    text_->installEventFilter(this);
    count_->setObjectName(QStringLiteral("findCount"));
    MakePlain(count_);
    // Reserves room for a count with three digits on each side, so the layout does not jump as the
    // count grows.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("000 of 000")));
    auto button = [this](const QString& name, Qt::ArrowType arrow, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(arrow);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton* previous =
        button(QStringLiteral("findPrevious"), Qt::UpArrow, tr("Previous match (Shift+Enter)"));
    QToolButton* next = button(QStringLiteral("findNext"), Qt::DownArrow, tr("Next match (Enter)"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("findClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(tr("Close (Esc)"));
    close->setAccessibleName(tr("Close the find bar"));
    close->setAutoRaise(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(text_);
    layout->addWidget(count_);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(close);

    // Searching on every edit marks matches as the user types; emptying the box searches for empty
    // text, which ends the marking.
    connect(text_, &QLineEdit::textChanged, this, [this] { FindNext(false); });
    connect(text_, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
    connect(previous, &QToolButton::clicked, this, [this] { FindNext(true); });
    connect(next, &QToolButton::clicked, this, [this] { FindNext(false); });
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    connect(view_->page(), &QWebEnginePage::findTextFinished, this,
            [this](const QWebEngineFindTextResult& result) {
                // The answer to an empty search clears the count instead of showing "No matches".
                // activeMatch counts from 1, so the first of three matches reads "1 of 3".
                if (text_->text().isEmpty()) {
                    count_->clear();
                } else if (result.numberOfMatches() == 0) {
                    count_->setText(tr("No matches"));
                } else {
                    count_->setText(
                        tr("%1 of %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
                }
            });
    view_->installEventFilter(this);
    hide();
}

void FindBar::Open() {
    Place();
    show();
    raise();
    text_->setFocus();
    text_->selectAll();
    // Reopening with text still in the box searches again at once, since Close removed the page's
    // marks.
    if (!text_->text().isEmpty()) FindNext(false);
}

void FindBar::Close() {
    hide();
    // An empty search removes the highlighted matches from the page.
    view_->page()->findText(QString());
    count_->clear();
    view_->setFocus();
}

void FindBar::FindNext(bool backward) {
    QWebEnginePage::FindFlags flags;
    if (backward) flags |= QWebEnginePage::FindBackward;
    view_->page()->findText(text_->text(), flags);
}

void FindBar::Place() {
    QSize size = sizeHint();
    // Example: a size hint 300 px wide in an 800 px view gives a width of 380 at x 404, 16 px from
    // the right edge; in a 300 px view the width is capped at 300 and x is held at 0.
    int width = std::min(size.width() + 80, view_->width());
    move(std::max(0, view_->width() - width - 16), 0);
    resize(width, size.height());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize && isVisible()) Place();
    // Plain Enter is not caught here; it reaches the line edit, whose returnPressed searches
    // forward.
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ShiftModifier)) {
            FindNext(true);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace folia::ui
