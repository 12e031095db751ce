/*
 * Forces the high-contrast style sheet into each browser pane of the window and keeps the choice
 * in the reader settings. Toggling the action calls SetOn, which saves the setting and calls Apply
 * on every pane. Apply replaces the pane's named page script and runs the add or remove script on
 * the page already shown. pageCompleted applies it again to each newly loaded page.
 */
#include "ui/accessibility/high_contrast_pages.h"

#include <QAction>
#include <QMenu>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "support/debug_log.h"
#include "support/error.h"
#include "support/reader_settings.h"
#include "ui/frm_client.h"
#include "ui/web_engine_pane.h"

namespace folia::ui {

namespace {

constexpr const char* kScriptName = "folia-high-contrast-pages";

// The id of the style element the pages get.
const char* const kStyleId = "folia-high-contrast";

// The style element is added only when no element with its id exists, so running the script twice
// leaves one copy. The sheet is inserted as a single-quoted JavaScript string, which works because
// kHighContrastStyle contains no quote or backslash.
QString OnScript() {
    return QStringLiteral(
               "(function(){var id='%1';if(document.getElementById(id))return;"
               "var s=document.createElement('style');s.id=id;s.textContent=%2;"
               "(document.head||document.documentElement).appendChild(s);})()")
        .arg(QLatin1String(kStyleId),
             QStringLiteral("'") + QString::fromLatin1(kHighContrastStyle) + QStringLiteral("'"));
}

QString OffScript() {
    return QStringLiteral("(function(){var s=document.getElementById('%1');if(s)s.remove();})()")
        .arg(QLatin1String(kStyleId));
}

}  // namespace

// Colours only, with !important so that the page's own rules and inline styles give way; the
// Dark Pages filter is cancelled, since the colours are already the reader's.
const char* const kHighContrastStyle =
    "@media screen{"
    "html{filter:none!important}"
    "html,body,*,*::before,*::after{background-color:#000!important;background-image:none!"
    "important;"
    "color:#fff!important;border-color:#fff!important;text-shadow:none!important;"
    "box-shadow:none!important}"
    "a:link,a:visited,a:link *,a:visited "
    "*{color:#ff0!important;text-decoration:underline!important}"
    "input,select,textarea,button{border:1px solid #fff!important}"
    "font[style*=background],font[style*=background] *{background-color:#0ff!important;"
    "color:#000!important}"
    "font[data-usg=mark],font[data-usg=mark] "
    "*{background-color:#f0f!important;color:#000!important}"
    ":focus{outline:3px solid #0ff!important;outline-offset:2px!important}"
    "::selection{background-color:#0ff!important;color:#000!important}"
    "img,video,canvas,svg,picture{filter:none!important}}";

HighContrastPages::HighContrastPages(frmClient& window, QMenu& view)
    : QObject(&window), window_(window), action_(new QAction(tr("&High Contrast Pages"), this)) {
    action_->setObjectName(QStringLiteral("actHighContrastPages"));
    action_->setCheckable(true);
    QAction* dark = nullptr;
    const QList<QAction*> entries = view.actions();
    for (int i = 0; i < entries.size(); ++i) {
        // Takes the entry after Dark Pages. When Dark Pages is last or absent, dark stays nullptr
        // and insertAction appends the entry to the end of the menu.
        if (entries[i]->objectName() == QLatin1String("actDarkPages"))
            dark = i + 1 < entries.size() ? entries[i + 1] : nullptr;
    }
    view.insertAction(dark, action_);
    // Also added to the window, so it is among the window's own actions.
    window_.addAction(action_);
    connect(action_, &QAction::triggered, this, [this](bool on) { SetOn(on); });
    // Only the exact text "true" turns the pages on; anything else, including "True", leaves them
    // off.
    on_ = ReaderSettings::Instance().Get("Reader", "HighContrastPages", "false") == "true";
    action_->setChecked(on_);
    // now is on_: a finished page gets the style at once when the choice is on, and there is
    // nothing to remove when it is off.
    connect(&window_, &frmClient::pageCompleted, this,
            [this](int index, const QString&) { Apply(window_.wbStandard(index), on_); });
}

void HighContrastPages::SetOn(bool on) {
    on_ = on;
    action_->setChecked(on);
    ReaderSettings::Instance().Set("Reader", "HighContrastPages", on ? "true" : "false");
    try {
        ReaderSettings::Instance().Save();
    } catch (const Error& e) {
        DebugLog(e.what());
    }
    // now is true, so pages already shown change immediately in either direction.
    for (int i = 0; i < window_.BrowserPaneCount(); ++i) Apply(window_.wbStandard(i), true);
}

void HighContrastPages::Apply(WebEnginePane* pane, bool now) {
    if (!pane) return;
    QWebEngineScriptCollection& scripts = pane->page()->scripts();
    // Earlier copies are removed first, so repeated calls never stack scripts.
    for (const QWebEngineScript& s : scripts.find(QString::fromLatin1(kScriptName)))
        scripts.remove(s);
    if (on_) {
        QWebEngineScript script;
        script.setName(QString::fromLatin1(kScriptName));
        // Runs at DocumentReady in the application's isolated world and on subframes as well, so
        // frames get the colours and page scripts cannot reach it.
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(true);
        script.setSourceCode(OnScript());
        scripts.insert(script);
    }
    if (now)
        pane->page()->runJavaScript(on_ ? OnScript() : OffScript(),
                                    QWebEngineScript::ApplicationWorld);
}

}  // namespace folia::ui
