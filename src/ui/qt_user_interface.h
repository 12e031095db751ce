#pragma once
// The core's UserInterface in the window: message boxes, the progress window frmWait, the busy
// pointer, and letting pending events run.

#include <QPointer>
#include <QWidget>

#include "support/user_interface.h"
#include "ui/frm_wait.h"

namespace folia::ui {

class QtUserInterface : public UserInterface {
  public:
    QtUserInterface();
    ~QtUserInterface() override;

    // The window message boxes belong to; none gives top-level boxes.
    void SetParentWindow(QWidget* parent) { parent_ = parent; }
    frmWait& WaitWindow() { return *wait_; }

    MessageResult ShowMessage(const std::string& text, const std::string& title,
                              MessageButtons buttons, MessageIcon icon) override;
    void ShowProgress(const std::string& text) override;
    void SetProgress(double fraction, const std::string& text) override;
    void HideProgress() override;
    void SetBusyPointer(bool busy) override;
    void ProcessEvents() override;

  private:
    QPointer<QWidget> parent_;
    frmWait* wait_;
    int busyDepth_ = 0;
};

}  // namespace folia::ui
