/*
 * A popup with three radio buttons: 0 page, 1 section, 2 search result. zelGetScrollSet checks the
 * current option, places the popup at a position given in twips, runs it modally and returns the
 * index of the option clicked. ChooserPosition defers to the function given to the constructor.
 */
#include "ui/frm_scroll_set.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/twips.h"

namespace folia::ui {

frmScrollSet::frmScrollSet(PositionSource position, QWidget* parent)
    : QDialog(parent, Qt::Popup), position_(std::move(position)) {
    setObjectName(QStringLiteral("frmScrollSet"));
    const char* names[] = {"optPage", "optSection", "optSearchResult"};
    const QString captions[] = {tr("Jump by page"), tr("Jump by section"),
                                tr("Jump by search result")};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(captions[i], this);
        options_[i]->setObjectName(QString::fromLatin1(names[i]));
        layout->addWidget(options_[i]);
        // Any click picks the option, also on the one already selected.
        connect(options_[i], &QRadioButton::clicked, this, [this, i] {
            chosen_ = i;
            accept();
        });
    }
}

long frmScrollSet::zelGetScrollSet(long currentScrollSet, long top, long left) {
    // Presetting the choice means that a popup closed without a click returns the current set
    // unchanged.
    chosen_ = currentScrollSet;
    // A value outside 0 to 2 checks no option, but it is still returned if nothing is clicked.
    if (currentScrollSet >= 0 && currentScrollSet < 3) options_[currentScrollSet]->setChecked(true);
    move(TwipsToPixels(left), TwipsToPixels(top));
    exec();
    return chosen_;
}

void frmScrollSet::ChooserPosition(int assocBrowserControlIndex, long& top, long& left) {
    top = left = 0;
    // Without a position source, the position stays at 0,0.
    if (position_) position_(assocBrowserControlIndex, top, left);
}

}  // namespace folia::ui
