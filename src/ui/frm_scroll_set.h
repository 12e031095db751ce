#pragma once
// The scroll set chooser: three options beside a pane's chooser button; the window closes as
// soon as one is clicked.

#include <QDialog>
#include <functional>

#include "browse/ly_window_commands.h"

class QRadioButton;

namespace folia::ui {

class frmScrollSet : public QDialog, public lyScrollSetChooser {
    Q_OBJECT
  public:
    // position gives the screen position (twips) beside the chooser button of a pane.
    using PositionSource = std::function<void(int paneIndex, long& top, long& left)>;
    explicit frmScrollSet(PositionSource position, QWidget* parent = nullptr);

    long zelGetScrollSet(long currentScrollSet, long top, long left) override;
    void ChooserPosition(int assocBrowserControlIndex, long& top, long& left) override;

    QRadioButton* optPage() const { return options_[0]; }
    QRadioButton* optSection() const { return options_[1]; }
    QRadioButton* optSearchResult() const { return options_[2]; }

  private:
    PositionSource position_;
    QRadioButton* options_[3];
    long chosen_ = 0;
};

}  // namespace folia::ui
