/*
 * Decides between light and dark window colours and switches the application's style and palette
 * to match. Start asks the desktop portal once over the session bus, subscribes to its
 * SettingChanged signal and calls Refresh. Refresh gathers the ColorSchemeOption value, the reader
 * setting, the last portal value and GTK_THEME, and passes them to DecideColorScheme, whose answer
 * goes to Apply. Apply saves the platform's style and palette the first time dark is chosen,
 * restores them on the way back to light, and emits changed whenever the scheme differs from the
 * current one.
 */
#include "ui/desktop/desktop_color_scheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStyle>
#include <QStyleFactory>

#include "support/debug_log.h"
#include "support/reader_settings.h"

namespace folia::ui {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kPortalSchemeKey = QStringLiteral("color-scheme");
// A portal answers at once; a bus that has none must not hold up the start for long.
constexpr int kPortalTimeoutMs = 1000;

// The portal's answer is a variant inside a variant (Read) or one variant (SettingChanged).
std::optional<uint32_t> SchemeNumber(QVariant value) {
    // The loop unwraps any depth of nesting: Read's variant inside a variant takes two passes. A
    // value that is still not a number afterwards gives no scheme.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

// Blocks the caller for at most kPortalTimeoutMs. No bus, an error reply or an empty reply all
// give no portal value, and the other inputs then decide.
std::optional<uint32_t> AskPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, "Read");
    call << kAppearance << kPortalSchemeKey;
    QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        DebugLog("No desktop portal answered the colour scheme: " +
                 reply.errorMessage().toStdString());
        return std::nullopt;
    }
    return SchemeNumber(reply.arguments().first());
}

QColor Grey(int level) {
    return QColor(level, level, level);
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent) : QObject(parent) {}

// The portal is read before subscribing. A failed subscription is only logged, and the portal
// value then stays at this first answer for the rest of the run.
void DesktopColorScheme::Start() {
    portal_ = AskPortal();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && !bus.connect(kPortalService, kPortalPath, kSettingsInterface,
                                          QStringLiteral("SettingChanged"), this,
                                          SLOT(OnSettingChanged(QString, QString, QDBusVariant)))) {
        DebugLog("The desktop portal's setting changes cannot be followed");
    }
    Refresh();
}

void DesktopColorScheme::Refresh() {
    ColorSchemeInputs inputs;
    inputs.option = ColorSchemeOption();
    inputs.setting = ReaderSettings::Instance().Get(kColorSchemeSection, kColorSchemeKey, "");
    // An empty setting is not reported. Any other value that ParseColorSchemeChoice rejects is
    // logged but still passed on in the inputs.
    if (!inputs.setting.empty() && !ParseColorSchemeChoice(inputs.setting)) {
        DebugLog("The setting [Reader] ColorScheme=" + inputs.setting +
                 " is none of auto, light and dark; the desktop's scheme is used");
    }
    inputs.portal = portal_;
    inputs.gtkTheme = qEnvironmentVariable("GTK_THEME").toStdString();
    Apply(DecideColorScheme(inputs));
}

void DesktopColorScheme::OnSettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant& value) {
    // The signal carries every portal setting, and only the appearance colour scheme matters here.
    // A value that is not a number clears portal_.
    if (group != kAppearance || key != kPortalSchemeKey) return;
    portal_ = SchemeNumber(QVariant::fromValue(value));
    Refresh();
}

void DesktopColorScheme::Apply(ColorScheme scheme) {
    // Nothing is done when nothing would change: light is already the platform's own look, and
    // dark is already in place once replaced_ is set.
    if (scheme == current_ && (scheme == ColorScheme::Light || replaced_)) return;
    current_ = scheme;
    if (scheme == ColorScheme::Dark) {
        if (!replaced_) {
            // The platform's look is captured only before the first replacement, so choosing dark
            // again never saves the dark style as the platform's.
            platformStyle_ = QApplication::style()->name();
            platformPalette_ = QApplication::palette();
            replaced_ = true;
        }
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkPalette());
    } else if (replaced_) {
        QApplication::setStyle(QStyleFactory::create(platformStyle_));
        QApplication::setPalette(platformPalette_);
        replaced_ = false;
    }
    DebugLog(scheme == ColorScheme::Dark ? "Window colours: dark"
                                         : "Window colours: the platform's");
    emit changed(scheme);
}

// Each role is first set for all three groups, and the Inactive and Disabled overrides follow.
// Reversing that order would let the loop overwrite the overrides. Disabled text drops to grey 125
// against a window of 45, so disabled controls read as dimmer.
QPalette DesktopColorScheme::DarkPalette() {
    QPalette p;
    const QColor window = Grey(45);
    const QColor base = Grey(30);
    const QColor text = Grey(230);
    const QColor button = Grey(53);
    const QColor highlight(42, 130, 218);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, Grey(40));
        p.setColor(group, QPalette::ToolTipBase, Grey(60));
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, Grey(140));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, QColor(255, 90, 90));
        p.setColor(group, QPalette::Light, Grey(75));
        p.setColor(group, QPalette::Midlight, Grey(62));
        p.setColor(group, QPalette::Mid, Grey(40));
        p.setColor(group, QPalette::Dark, Grey(25));
        p.setColor(group, QPalette::Shadow, Grey(10));
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, QColor(110, 170, 255));
        p.setColor(group, QPalette::LinkVisited, QColor(190, 150, 255));
    }
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(60, 90, 125));
    const QColor disabledText = Grey(125);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, Grey(48));
    p.setColor(QPalette::Disabled, QPalette::Highlight, Grey(80));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, Grey(170));
    p.setColor(QPalette::Disabled, QPalette::Link, QColor(90, 120, 160));
    p.setColor(QPalette::Disabled, QPalette::LinkVisited, QColor(120, 105, 150));
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, Grey(100));
    return p;
}

// The initialiser runs once, so Start and its blocking portal read happen on the first call. That
// call must come after the application object exists, since qApp becomes the parent.
DesktopColorScheme& ApplicationColorScheme() {
    static DesktopColorScheme* scheme = [] {
        auto* made = new DesktopColorScheme(qApp);
        made->Start();
        return made;
    }();
    return *scheme;
}

// Judged from the application's actual look rather than from current_. It needs a window colour
// with lightness below 128, the darker half of 0–255, together with the Fusion style. For example,
// grey 45 has lightness 45.
bool DarkColorSchemeApplied() {
    return QApplication::palette().color(QPalette::Window).lightness() < 128 &&
           QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) ==
               0;
}

}  // namespace folia::ui
