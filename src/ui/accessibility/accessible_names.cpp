#include "ui/accessibility/accessible_names.h"

#include <QLabel>
#include <QWidget>

namespace folia::ui {

void EnablePageAccessibility() {
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

void SetAccessibleText(QWidget* widget, const QString& name, const QString& description) {
    if (!widget) return;
    widget->setAccessibleName(name);
    if (!description.isEmpty()) widget->setAccessibleDescription(description);
}

void AnnounceStatus(QLabel* label, const QString& text) {
    if (!label || label->text() == text) return;
    label->setText(text);
    // The label's accessible name is its text; setting it sends the name change that a screen
    // reader announces.
    label->setAccessibleName(text);
}

}  // namespace folia::ui
