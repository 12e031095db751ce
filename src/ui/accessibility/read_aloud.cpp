/*
 * Adds a Read Aloud submenu to View when Qt Speech reports an engine; otherwise speech_ stays null
 * and every entry point returns early. Read stops any speech and calls SpeakShownPage, which runs
 * a script in the default pane that returns either the selection or the page's text, and gives
 * that text to the engine. When the engine is Ready again, OnFinished either ends the reading or,
 * for a whole page, turns to the next page and sets awaitingPage_. The window's pageCompleted for
 * that pane then calls SpeakShownPage again. reading_ gates each step, so Stop or an engine error
 * ends the chain.
 */
#include "ui/accessibility/read_aloud.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTextToSpeech>
#include <QVariantMap>
#include <QWebEngineScript>

#include "browse/ly_browser_object.h"
#include "browse/ly_reading_order.h"
#include "spine/ez_spine.h"
#include "support/debug_log.h"
#include "ui/frm_client.h"
#include "ui/web_engine_pane.h"

namespace folia::ui {

namespace {

// The selection when there is one, else the page's text as it is shown.
const char* const kTextScript =
    "(function(){var s=String(window.getSelection()||'');"
    "if(s.trim())return ['selection',s];"
    "return ['page',document.body?document.body.innerText:''];})()";

}  // namespace

ReadAloud::ReadAloud(frmClient& window, QMenu& view) : QObject(&window), window_(window) {
    // Without an engine the constructor returns before creating speech_ or any menu, which is what
    // Available() reports.
    if (QTextToSpeech::availableEngines().isEmpty()) {
        DebugLog("No speech engine: the reader has no Read Aloud");
        return;
    }
    speech_ = new QTextToSpeech(this);
    QMenu* menu = view.addMenu(tr("Read &Aloud"));
    menu->setObjectName(QStringLiteral("mnuReadAloud"));
    auto add = [this, menu](const QString& text, const QString& name, const QKeySequence& key,
                            auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        // Only entries with a key are added to the window, so their shortcut works while the menu
        // is closed; the rate entries pass an empty key and stay in the menu.
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
            window_.addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(tr("&Read"), QStringLiteral("actReadAloud"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
        [this] { Read(); });
    add(tr("&Stop Reading"), QStringLiteral("actStopReading"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { Stop(); });
    menu->addSeparator();
    // Rate: three steps, the middle one the engine's own.
    auto* rates = new QActionGroup(menu);
    // Rates are on the engine's scale of -1 to 1, with 0 checked at the start. The action names
    // take the rate as text: actRate-0.5, actRate0, actRate0.5.
    const std::pair<QString, double> steps[] = {
        {tr("S&low"), -0.5}, {tr("&Normal Speed"), 0.0}, {tr("&Fast"), 0.5}};
    for (const auto& [text, rate] : steps) {
        QAction* action =
            add(text, QStringLiteral("actRate%1").arg(rate), {}, [this, r = rate] { SetRate(r); });
        action->setCheckable(true);
        action->setChecked(rate == 0.0);
        rates->addAction(action);
    }
    // Voices of the engine for the reader's language.
    const QList<QVoice> voices = speech_->availableVoices();
    // A Voice submenu appears only when there are two or more voices; the engine's current voice
    // starts checked.
    if (voices.size() > 1) {
        QMenu* voiceMenu = menu->addMenu(tr("&Voice"));
        auto* group = new QActionGroup(voiceMenu);
        for (const QVoice& voice : voices) {
            QAction* action = voiceMenu->addAction(voice.name());
            action->setCheckable(true);
            action->setChecked(voice.name() == speech_->voice().name());
            group->addAction(action);
            connect(action, &QAction::triggered, this, [this, voice] { speech_->setVoice(voice); });
        }
    }
    connect(speech_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        // Ready means the engine has stopped speaking. The reading goes on only while reading_ is
        // set and no page turn is pending, so a Ready that follows Stop does nothing.
        if (state == QTextToSpeech::Ready && reading_ && !awaitingPage_) OnFinished();
    });
    connect(speech_, &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString& why) {
                // An engine error clears both flags, so no later Ready or page load picks the
                // reading up again.
                DebugLog("Read aloud stopped: " + why.toStdString());
                reading_ = false;
                awaitingPage_ = false;
            });
    connect(&window_, &frmClient::pageCompleted, this,
            [this](int index, const QString&) { OnPageCompleted(index); });
}

void ReadAloud::SetRate(double rate) {
    if (speech_) speech_->setRate(rate);
}

void ReadAloud::Read() {
    if (!speech_) return;
    // Whatever is being said is dropped first, and a page turn left pending by an earlier reading
    // is cancelled so it cannot start a second reading.
    speech_->stop();
    reading_ = true;
    awaitingPage_ = false;
    SpeakShownPage();
}

void ReadAloud::Stop() {
    reading_ = false;
    awaitingPage_ = false;
    if (speech_) speech_->stop();
}

void ReadAloud::SpeakShownPage() {
    lyBrowserObject* main = window_.DefaultBrowserObject();
    // Only the pane tied to the default browser object is read; without such a pane the reading
    // stops.
    WebEnginePane* pane = main ? window_.wbStandard(main->AssocBrowserControlIndex()) : nullptr;
    if (!pane) {
        Stop();
        return;
    }
    // The script runs apart from the page's own scripts. Its result arrives later, so reading_ is
    // checked again in case Stop came in the meantime.
    pane->page()->runJavaScript(QString::fromLatin1(kTextScript),
                                QWebEngineScript::ApplicationWorld, [this](const QVariant& result) {
                                    if (!reading_) return;
                                    const QStringList found = result.toStringList();
                                    // The first element gives the kind, and only a whole page
                                    // leads on to the next. simplified() folds line breaks and
                                    // runs of spaces into single spaces before the text is spoken
                                    // and kept.
                                    wholePages_ = found.value(0) == QLatin1String("page");
                                    lastText_ = found.value(1).simplified();
                                    // An empty page is finished at once, so a reading passes over
                                    // blank pages.
                                    if (lastText_.isEmpty()) {
                                        OnFinished();
                                        return;
                                    }
                                    speech_->say(lastText_);
                                });
}

void ReadAloud::OnFinished() {
    if (!reading_) return;
    // A selection ends the reading once it is spoken; a page ends it when no next page can be
    // shown.
    if (!wholePages_ || !TurnPage()) {
        reading_ = false;
        return;
    }
    // The page turn completes later: OnPageCompleted waits for the default pane's load before
    // speaking again.
    awaitingPage_ = true;
}

bool ReadAloud::TurnPage() {
    lyBrowserObject* main = window_.DefaultBrowserObject();
    if (!main || !main->ShownLeaf() || !main->SpineCurrent()) return false;
    lyReadingOrder& order = ReadingOrderCache();
    // The shared reading order is cleared when it was built for a spine other than the one shown.
    if (order.Built() && order.Source() != main->SpineCurrent()) order.Clear();
    order.Build(*main->SpineCurrent());
    const long place = order.Position(main->ShownLeaf()->NumericID());
    // A place of 0 or less, or of Count or more, is taken as the end, and no page is turned.
    if (place <= 0 || place >= order.Count()) return false;
    window_.RunBuiltInAction("GO_SPINE_NextPage");
    return true;
}

void ReadAloud::OnPageCompleted(int index) {
    lyBrowserObject* main = window_.DefaultBrowserObject();
    // Loads of other panes, and any load while no turn is pending, are ignored.
    if (!awaitingPage_ || !main || main->AssocBrowserControlIndex() != index) return;
    awaitingPage_ = false;
    SpeakShownPage();
}

}  // namespace folia::ui
