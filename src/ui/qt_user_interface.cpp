/*
 * Implements the core's UserInterface with Qt widgets: a message box built for each call, one
 * progress window kept for the object's lifetime, and a wait cursor counted by nesting depth.
 * SetBusyPointer pushes one override cursor for each true call and pops one for each false call.
 * ShowMessage lays an arrow cursor over that stack while its box is modal, and the destructor pops
 * whatever is still pushed.
 */
#include "ui/qt_user_interface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace folia::ui {

// The progress window has no parent, so this object owns it and deletes it in the destructor.
QtUserInterface::QtUserInterface() : wait_(new frmWait(nullptr)) {}

QtUserInterface::~QtUserInterface() {
    while (busyDepth_ > 0) SetBusyPointer(false);
    delete wait_;
}

MessageResult QtUserInterface::ShowMessage(const std::string& text, const std::string& title,
                                           MessageButtons buttons, MessageIcon icon) {
    QMessageBox box(parent_);
    // An empty title falls back to the application's title.
    box.setWindowTitle(QString::fromStdString(title.empty() ? kApplicationTitle : title));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    switch (icon) {
        case MessageIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    switch (buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
    }
    // A message must be readable even while the busy pointer is up.
    bool busy = busyDepth_ > 0;
    // The arrow is pushed on top of the override cursor stack and popped right after the box
    // closes, so the wait cursor comes back.
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    int answer = box.exec();
    if (busy) QGuiApplication::restoreOverrideCursor();
    // exec returns the standard button that was pressed; Ok and any other value map to
    // MessageResult::Ok.
    switch (answer) {
        case QMessageBox::Cancel:
            return MessageResult::Cancel;
        case QMessageBox::Yes:
            return MessageResult::Yes;
        case QMessageBox::No:
            return MessageResult::No;
        default:
            return MessageResult::Ok;
    }
}

void QtUserInterface::ShowProgress(const std::string& text) {
    wait_->ShowWait(text);
}

void QtUserInterface::SetProgress(double fraction, const std::string& text) {
    wait_->SetFraction(fraction, text);
}

void QtUserInterface::HideProgress() {
    wait_->HideWait();
}

// A false call at depth zero does nothing, so an extra release cannot pop a cursor pushed by other
// code; true, true, false leaves depth 1 and the wait cursor still showing.
void QtUserInterface::SetBusyPointer(bool busy) {
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        QGuiApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

void QtUserInterface::ProcessEvents() {
    QApplication::processEvents();
}

}  // namespace folia::ui
