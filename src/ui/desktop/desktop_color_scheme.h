#pragma once
// The window's own controls (menus, toolbar, tree, dialogs, status bar) in the desktop's light or
// dark scheme. The desktop's preference comes from the XDG desktop portal's settings, followed
// while the reader runs; without a portal GTK_THEME decides. Dark is the Fusion style with a dark
// palette; light leaves the platform's own style and palette as they are.

#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QString>
#include <optional>

#include "support/color_scheme.h"

namespace folia::ui {

class DesktopColorScheme : public QObject {
    Q_OBJECT
  public:
    explicit DesktopColorScheme(QObject* parent = nullptr);

    // Asks the portal, applies the scheme the inputs call for and follows the portal's changes.
    void Start();
    // Applies the scheme the inputs call for now (the setting may have changed).
    void Refresh();
    ColorScheme Current() const { return current_; }

    // The application's palette of the dark scheme.
    static QPalette DarkPalette();

  signals:
    void changed(folia::ColorScheme scheme);

  private slots:
    void OnSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    void Apply(ColorScheme scheme);

    std::optional<uint32_t> portal_;
    ColorScheme current_ = ColorScheme::Light;
    // The platform's style and palette, taken before the dark scheme replaces them.
    QString platformStyle_;
    QPalette platformPalette_;
    bool replaced_ = false;
};

// The scheme of the application now: one follower for the whole run, made on first use.
DesktopColorScheme& ApplicationColorScheme();
// True while the dark scheme is applied.
bool DarkColorSchemeApplied();

}  // namespace folia::ui
