#pragma once
// The standard search dialog "Search...": the criteria, the index's word list, the word-matching
// and combination options, and "Search in previous results". Closing it only hides it.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "search/dialog_criteria.h"
#include "search/full_text_index.h"

namespace folia {
class FullTextSearch;
class UserInterface;
}  // namespace folia

namespace folia::ui {

class frmStandardSearch : public QDialog {
    Q_OBJECT
  public:
    // search answers the dialog's searches; run is called with the criteria to send (already
    // combined as the options ask) after the options were given to the search.
    frmStandardSearch(FullTextSearch& search, UserInterface& ui, QWidget* parent = nullptr);

    // The search operation the dialog's Search button runs.
    void SetSearchRunner(std::function<void(const std::string&)> run) { run_ = std::move(run); }

    // Opens the dialog: on the first opening waits for the index and fills the word list; on
    // later ones offers "Search in previous results" (cleared). Puts the focus in the criteria.
    void zelShow();
    // Unloads the dialog (the project closes).
    void KillForm();

    bool SearchDialogReady() const { return ready_; }
    // The criteria the options make of the typed text.
    std::string CriteriaToSend() const;
    WordMatch MatchType() const;

    // Controls, by their names.
    QLineEdit* txtCriteria() const { return txtCriteria_; }
    QListWidget* lstWords() const { return lstWords_; }
    QPushButton* cmdSpindex2() const { return cmdSpindex2_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QCheckBox* chkSearchAsPhrase() const { return chkSearchAsPhrase_; }
    QCheckBox* chkFilterOnPrevious() const { return chkFilterOnPrevious_; }
    // "Sort:" relevance (0) or reading order (1).
    QComboBox* cboSort() const { return cboSort_; }
    QRadioButton* optType(WordMatch match) const;
    QRadioButton* optCombination(CriteriaCombination combination) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FillWordList();
    void CopyWord(int row);
    void RunSearch();

    FullTextSearch& search_;
    UserInterface& ui_;
    std::function<void(const std::string&)> run_;
    bool ready_ = false;
    bool lastKeyDeleted_ = false;
    QLineEdit* txtCriteria_;
    QListWidget* lstWords_;
    QPushButton* cmdSpindex2_;
    QPushButton* cmdCancel_;
    QCheckBox* chkSearchAsPhrase_;
    QCheckBox* chkFilterOnPrevious_;
    QComboBox* cboSort_;
    QRadioButton* optType_Normal_;
    QRadioButton* optType_Start_;
    QRadioButton* optType_Anywhere_;
    QRadioButton* opt_obxmatch_anywords_;
    QRadioButton* opt_obxmatch_allwords_;
    QRadioButton* opt_obxmatch_phrase_;
};

}  // namespace folia::ui
