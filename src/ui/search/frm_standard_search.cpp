/*
 * Builds the "Search..." dialog, copies its options into the FullTextSearch options and hands the
 * combined criteria to the runner set with SetSearchRunner. The first zelShow waits for the index
 * and fills the word list once, guarded by ready_. KillForm clears ready_, so the next opening
 * repeats that setup. The word list and the criteria box are linked: a click on a word, or Up and
 * Down in the box, copies a word into the box. Closing only hides the dialog.
 */
#include "ui/search/frm_standard_search.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "search/full_text_search.h"
#include "support/user_interface.h"

namespace folia::ui {

namespace {

// The group box takes over the given layout, so the widgets in it are reparented to the box.
QGroupBox* Frame(const QString& caption, QLayout* inside, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setLayout(inside);
    return box;
}

}  // namespace

frmStandardSearch::frmStandardSearch(FullTextSearch& search, UserInterface& ui, QWidget* parent)
    : QDialog(parent), search_(search), ui_(ui) {
    setObjectName(QStringLiteral("frmStandardSearch"));
    setWindowTitle(tr("Search..."));
    txtCriteria_ = new QLineEdit(this);
    txtCriteria_->setObjectName(QStringLiteral("txtCriteria"));
    lstWords_ = new QListWidget(this);
    lstWords_->setObjectName(QStringLiteral("lstWords"));
    lstWords_->setUniformItemSizes(true);
    txtCriteria_->setAccessibleName(tr("Search for"));
    lstWords_->setAccessibleName(tr("Words of the publication"));
    cmdSpindex2_ = new QPushButton(tr("&Search"), this);
    cmdSpindex2_->setObjectName(QStringLiteral("cmdSpindex2"));
    cmdSpindex2_->setDefault(true);
    cmdCancel_ = new QPushButton(tr("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    chkSearchAsPhrase_ = new QCheckBox(tr("Search as phrase"), this);
    chkSearchAsPhrase_->setObjectName(QStringLiteral("chkSearchAsPhrase"));
    chkFilterOnPrevious_ = new QCheckBox(tr("Search in previous results"), this);
    chkFilterOnPrevious_->setObjectName(QStringLiteral("chkFilterOnPrevious"));
    // Stays disabled until a later opening enables it; see zelShow.
    chkFilterOnPrevious_->setEnabled(false);
    cboSort_ = new QComboBox(this);
    cboSort_->setObjectName(QStringLiteral("cboSort"));
    cboSort_->addItems({tr("Relevance"), tr("Reading order")});
    // Index 1 is reading order and 0 relevance; RunSearch reads the same mapping back.
    cboSort_->setCurrentIndex(search_.Options.order == ResultOrder::Reading ? 1 : 0);
    optType_Normal_ = new QRadioButton(tr("Match whole word only"), this);
    optType_Normal_->setObjectName(QStringLiteral("optType_Normal"));
    optType_Start_ = new QRadioButton(tr("Match start of word"), this);
    optType_Start_->setObjectName(QStringLiteral("optType_Start"));
    optType_Anywhere_ = new QRadioButton(tr("Match anywhere in word"), this);
    optType_Anywhere_->setObjectName(QStringLiteral("optType_Anywhere"));
    opt_obxmatch_anywords_ = new QRadioButton(tr("Any Words"), this);
    opt_obxmatch_anywords_->setObjectName(QStringLiteral("opt_obxmatch_anywords"));
    opt_obxmatch_allwords_ = new QRadioButton(tr("All Words"), this);
    opt_obxmatch_allwords_->setObjectName(QStringLiteral("opt_obxmatch_allwords"));
    opt_obxmatch_phrase_ = new QRadioButton(tr("Exact Phrase"), this);
    opt_obxmatch_phrase_->setObjectName(QStringLiteral("opt_obxmatch_phrase"));

    auto* criteria = new QVBoxLayout;
    criteria->addWidget(txtCriteria_);
    auto* words = new QVBoxLayout;
    words->addWidget(lstWords_);
    auto* types = new QVBoxLayout;
    types->addWidget(optType_Normal_);
    types->addWidget(optType_Start_);
    types->addWidget(optType_Anywhere_);
    // The word-matching group is a frame of its own so that its options exclude each other only.
    auto* typeFrame = Frame(QString(), types, this);
    auto* matching = new QVBoxLayout;
    matching->addWidget(opt_obxmatch_anywords_);
    matching->addWidget(opt_obxmatch_allwords_);
    matching->addWidget(opt_obxmatch_phrase_);
    auto* matchFrame = Frame(tr("Matching Options:"), matching, this);
    matchFrame->setObjectName(QStringLiteral("frp_obx_match"));
    auto* other = new QVBoxLayout;
    other->addWidget(chkSearchAsPhrase_);
    other->addWidget(chkFilterOnPrevious_);
    auto* sort = new QHBoxLayout;
    auto* sortLabel = new QLabel(tr("Sort:"), this);
    sortLabel->setBuddy(cboSort_);
    sort->addWidget(sortLabel);
    sort->addWidget(cboSort_, 1);
    other->addLayout(sort);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSpindex2_);
    buttons->addWidget(cmdCancel_);

    auto* options = new QVBoxLayout;
    options->addWidget(typeFrame);
    options->addWidget(matchFrame);
    options->addWidget(Frame(tr("Other Options:"), other, this));
    options->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(Frame(tr("Word List:"), words, this), 1);
    middle->addLayout(options);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame(tr("Search Criteria:"), criteria, this));
    all->addLayout(middle, 1);
    all->addLayout(buttons);
    resize(560, 420);
    // Each group's options exclude each other once they sit in their own frames.
    optType_Normal_->setChecked(true);
    opt_obxmatch_allwords_->setChecked(true);

    // The criteria box is filtered so that arrow keys can walk the word list while the focus stays
    // in the box.
    txtCriteria_->installEventFilter(this);
    connect(lstWords_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { CopyWord(lstWords_->row(item)); });
    connect(cmdSpindex2_, &QPushButton::clicked, this, &frmStandardSearch::RunSearch);
    // Cancel only hides the dialog: the options, criteria and word list are kept for the next
    // opening.
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::hide);
}

// WholeWord, and any value not listed, give the whole-word button.
QRadioButton* frmStandardSearch::optType(WordMatch match) const {
    switch (match) {
        case WordMatch::StartOfWord:
            return optType_Start_;
        case WordMatch::AnywhereInWord:
            return optType_Anywhere_;
        case WordMatch::WholeWord:
            break;
    }
    return optType_Normal_;
}

QRadioButton* frmStandardSearch::optCombination(CriteriaCombination combination) const {
    switch (combination) {
        case CriteriaCombination::AnyWords:
            return opt_obxmatch_anywords_;
        case CriteriaCombination::ExactPhrase:
            return opt_obxmatch_phrase_;
        case CriteriaCombination::AllWords:
            break;
    }
    return opt_obxmatch_allwords_;
}

// With neither of the other two buttons checked, whole word is assumed.
WordMatch frmStandardSearch::MatchType() const {
    if (optType_Start_->isChecked()) return WordMatch::StartOfWord;
    if (optType_Anywhere_->isChecked()) return WordMatch::AnywhereInWord;
    return WordMatch::WholeWord;
}

// Any Words or Exact Phrase override the All Words default. The typed text, that combination and
// the "Search as phrase" box go to CombineDialogCriteria, which builds the string sent.
std::string frmStandardSearch::CriteriaToSend() const {
    CriteriaCombination combination = CriteriaCombination::AllWords;
    if (opt_obxmatch_anywords_->isChecked()) combination = CriteriaCombination::AnyWords;
    if (opt_obxmatch_phrase_->isChecked()) combination = CriteriaCombination::ExactPhrase;
    return CombineDialogCriteria(txtCriteria_->text().toStdString(), combination,
                                 chkSearchAsPhrase_->isChecked());
}

void frmStandardSearch::zelShow() {
    if (!ready_) {
        ready_ = true;
        // Polls once a second through a short nested event loop, so the window keeps painting, and
        // beeps each second the index is still loading; only a loaded index ends the wait.
        if (!search_.IndexLoaded) {
            ui_.ShowProgress(tr("Loading Spine Index...").toStdString());
            while (!search_.IndexLoaded) {
                QEventLoop wait;
                QTimer::singleShot(1000, &wait, &QEventLoop::quit);
                wait.exec();
                if (!search_.IndexLoaded) QApplication::beep();
            }
            ui_.HideProgress();
        }
        ui_.ShowProgress(tr("Setting Up Search Criteria...").toStdString());
        FillWordList();
        ui_.HideProgress();
    } else {
        // On every later opening the box is offered but cleared, so a search runs over the whole
        // index unless the user ticks it again.
        chkFilterOnPrevious_->setEnabled(true);
        chkFilterOnPrevious_->setChecked(false);
    }
    show();
    raise();
    activateWindow();
    txtCriteria_->setFocus();
    // Selecting all the text lets new typing replace the last criteria.
    txtCriteria_->selectAll();
}

// Clearing ready_ makes the next zelShow wait for the index and fill the word list again.
void frmStandardSearch::KillForm() {
    ready_ = false;
    lstWords_->clear();
    hide();
}

// DialogWordList derives the shown words from the index words; they are added in one call instead
// of row by row.
void frmStandardSearch::FillWordList() {
    lstWords_->clear();
    QStringList words;
    for (const std::string& word : DialogWordList(search_.IndexWords)) {
        words.append(QString::fromStdString(word));
    }
    lstWords_->addItems(words);
}

void frmStandardSearch::CopyWord(int row) {
    // Rows outside the list are ignored.
    if (row < 0 || row >= lstWords_->count()) return;
    lstWords_->setCurrentRow(row);
    // After Backspace or Delete in the criteria box, the row is still selected but the box keeps
    // what was typed; this lasts until another key is pressed in the box.
    if (lastKeyDeleted_) return;
    txtCriteria_->setText(lstWords_->item(row)->text());
}

bool frmStandardSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtCriteria_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Down: {
                // With no current row (-1), the first Down picks row 0; on the last row nothing
                // changes, but the key is still consumed.
                int next = lstWords_->currentRow() + 1;
                if (next < lstWords_->count()) {
                    lstWords_->setCurrentRow(next);
                    txtCriteria_->setText(lstWords_->item(next)->text());
                }
                return true;
            }
            case Qt::Key_Up: {
                int previous = lstWords_->currentRow() - 1;
                // On row 0, or with no row selected, Up does nothing.
                if (lstWords_->currentRow() > 0) {
                    lstWords_->setCurrentRow(previous);
                    txtCriteria_->setText(lstWords_->item(previous)->text());
                    txtCriteria_->setFocus();
                }
                return true;
            }
            case Qt::Key_Tab:
                // Tab is swallowed, so it cannot move the focus out of the criteria box.
                return true;
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
                lastKeyDeleted_ = true;
                break;
            default:
                lastKeyDeleted_ = false;
                break;
        }
    }
    // All other keys reach the criteria box as usual.
    return QDialog::eventFilter(watched, event);
}

void frmStandardSearch::closeEvent(QCloseEvent* event) {
    // The close is refused and the dialog hidden instead, so its word list and ready_ survive.
    event->ignore();
    hide();
}

// Empty criteria only hide the dialog. Otherwise the options are written to the search before run_
// is called, so the runner sees them, and the busy pointer is up for the whole run.
void frmStandardSearch::RunSearch() {
    std::string criteria = CriteriaToSend();
    if (!criteria.empty()) {
        search_.Options.match = MatchType();
        search_.Options.searchPreviousResults = chkFilterOnPrevious_->isChecked();
        search_.Options.order =
            cboSort_->currentIndex() == 1 ? ResultOrder::Reading : ResultOrder::Relevance;
        ui_.SetBusyPointer(true);
        if (run_) run_(criteria);
        ui_.SetBusyPointer(false);
    }
    hide();
}

}  // namespace folia::ui
