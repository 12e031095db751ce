// The window for readers who use the keyboard alone or need strong contrast: F6 and Shift+F6
// move between the toolbar, the contents tree and the page panes; Help > Keyboard Shortcuts
// lists the keys of the window's actions; High Contrast Pages recolours pages, layout kept.

#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextToSpeech>
#include <QToolBar>

#include "gui_support.h"
#include "support/debug_log.h"
#include "support/reader_settings.h"
#include "ui/accessibility/high_contrast_pages.h"
#include "ui/accessibility/keyboard_shortcuts.h"
#include "ui/accessibility/pane_focus_cycle.h"
#include "ui/accessibility/read_aloud.h"
#include "ui/client_start.h"
#include "ui/desktop/reader_desktop.h"
#include "ui/page_scheme_handler.h"

using folia::gui::Evaluate;
using folia::gui::WaitForPage;

// Qt Test runs these private slots in the order they are declared, so each test starts from the
// focus, page and settings that the one before it left. For example, the F6 test expects the focus
// to begin in the first page pane, where opening the project puts it.
class AccessibilityTest : public QObject {
    Q_OBJECT

  private:
    // Valid only after initTestCase has created start_ and cleanupTestCase has not yet reset it.
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;

    // The region that holds the focus: 0 the toolbar, 1 the tree, 2 + n page pane n; -1 none.
    int FocusRegion() {
        // Nothing focused, or focus outside every known region, both give -1, so a QTRY on a
        // region fails rather than matching by chance.
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return -1;
        // The toolbar is matched by ancestry because the focus lands on one of its buttons, not on
        // the toolbar itself.
        if (window()->Toolbar()->isAncestorOf(focus)) return 0;
        if (focus == window()->tvSpine()) return 1;
        for (int i = 0; i < window()->BrowserPaneCount(); ++i) {
            // A pane may pass its focus to a child widget, so both the pane and its descendants
            // count; with two panes, focus inside pane 1 gives 2 + 1 = 3.
            QWidget* pane = window()->wbStandard(i);
            if (focus == pane || pane->isAncestorOf(focus)) return 2 + i;
        }
        return -1;
    }
    void Press(const QKeySequence& key) {
        // Falls back to the window when nothing holds the focus, so the first key still reaches
        // the focus cycle.
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : window(),
                           key);
        // Lets the focus change be handled before the caller reads FocusRegion.
        QApplication::processEvents();
    }

  private slots:
    // The catcher is made first so that it also catches messages raised while the project opens.
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        const QString root = folia::gui::CopyDemo();
        start_ = std::make_unique<folia::ui::ClientStart>();
        // A run before this one may have left the pages in high contrast.
        folia::ReaderSettings::Instance().Set("Reader", "HighContrastPages", "false");
        // Needs the folders of start_, so it follows its construction.
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(start_->OpenProject((root + "/demo.ezp").toStdString()));
        QVERIFY(WaitForPage(window()->wbStandard(0), "/welcome.htm"));
        QVERIFY(WaitForPage(window()->wbStandard(1), "/db_search.htm"));
        // Key presses sent by the tests reach the window only once it is active.
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    // The four regions are in the order 0, 1, 2, 3. Forward from 2 gives 3, then wraps to 0, then
    // 1, 2, 3. Backward from 3 gives 2, 1, 0, then wraps to 3. The focus therefore ends in the
    // second page pane, which the ring check relies on.
    void f6CyclesThroughTheRegions() {
        // The demo's first layout shows the toolbar, the tree and two page panes.
        QCOMPARE(static_cast<int>(window()->FocusCycle()->Regions().size()), 4);
        QTRY_COMPARE(FocusRegion(), 2);
        const int forward[] = {3, 0, 1, 2, 3};
        for (int expected : forward) {
            Press(QKeySequence(Qt::Key_F6));
            QTRY_COMPARE(FocusRegion(), expected);
        }
        const int backward[] = {2, 1, 0, 3};
        for (int expected : backward) {
            Press(QKeySequence(Qt::SHIFT | Qt::Key_F6));
            QTRY_COMPARE(FocusRegion(), expected);
        }
        // The ring shows the region that holds the focus, until the mouse is used.
        QFrame* ring = window()->FocusCycle()->FocusRing();
        QVERIFY(ring->isVisible());
        QWidget* pane = window()->wbStandard(1);
        // The pane's rectangle is mapped into window coordinates, the same space as the ring's
        // geometry.
        QVERIFY2(
            ring->geometry().contains(QRect(pane->mapTo(window(), QPoint(0, 0)), pane->size())),
            "the ring surrounds the second page pane");
        QTest::mouseClick(window()->statusBar(), Qt::LeftButton);
        QVERIFY(!ring->isVisible());
        // From the toolbar, Tab walks on along its buttons.
        Press(QKeySequence(Qt::Key_F6));
        QTRY_COMPARE(FocusRegion(), 0);
        QWidget* first = QApplication::focusWidget();
        Press(QKeySequence(Qt::Key_Tab));
        QTRY_VERIFY(QApplication::focusWidget() != first);
        QCOMPARE(FocusRegion(), 0);
        // geometry() is in parent coordinates. Shifting it by mapTo(window) minus pos() moves its
        // top-left corner to the widget's place in the window, so both centres are compared in the
        // same space.
        QTRY_COMPARE(ring->geometry().center(),
                     QApplication::focusWidget()
                         ->geometry()
                         .translated(QApplication::focusWidget()->mapTo(window(), QPoint(0, 0)) -
                                     QApplication::focusWidget()->pos())
                         .center());
    }

    void shortcutsListTheWindowsKeys() {
        const std::vector<folia::ui::ShortcutRow> rows = folia::ui::WindowShortcuts(*window());
        // Gives an empty string for a command with no row, so the "Open..." check fails whether
        // the row is missing or has no keys.
        auto keysOf = [&rows](const QString& command) {
            for (const auto& row : rows)
                if (row.command == command) return row.keys;
            return QString();
        };
        // Native text makes the comparison match the platform's own spelling of keys.
        const QString nativeF6 = QKeySequence(Qt::Key_F6).toString(QKeySequence::NativeText);
        QCOMPARE(keysOf(QStringLiteral("Next Pane")), nativeF6);
        QCOMPARE(keysOf(QStringLiteral("Next Page")),
                 QKeySequence(Qt::Key_PageDown).toString(QKeySequence::NativeText));
        // A standard key such as ZoomIn may map to several sequences, so the row need only contain
        // the one checked.
        QVERIFY(
            keysOf(QStringLiteral("Zoom In"))
                .contains(QKeySequence(QKeySequence::ZoomIn).toString(QKeySequence::NativeText)));
        QVERIFY(!keysOf(QStringLiteral("Open...")).isEmpty());
        // Every action with a key is listed, once.
        int withKeys = 0;
        QSet<QAction*> counted;
        for (QAction* action : window()->findChildren<QAction*>())
            if (!action->shortcuts().isEmpty() && !counted.contains(action)) {
                counted.insert(action);
                ++withKeys;
            }
        // The list must have exactly one row per action with at least one shortcut.
        QCOMPARE(static_cast<int>(rows.size()), withKeys);

        // The Help menu opens the dialog with the same rows.
        QAction* entry = window()->findChild<QAction*>(QStringLiteral("actKeyboardShortcuts"));
        QVERIFY(entry);
        bool inMenuBar = false;
        for (QAction* top : window()->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(entry)) inMenuBar = true;
        QVERIFY(inMenuBar);
        // The check is queued before trigger() so that it still runs if the dialog blocks in its
        // own event loop. reject() then closes the dialog and lets trigger() return. A failing
        // QVERIFY here leaves only the lambda.
        QTimer::singleShot(200, [this, &rows] {
            auto* dialog = window()->findChild<folia::ui::KeyboardShortcutsDialog*>();
            QVERIFY(dialog);
            auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tblShortcuts"));
            QVERIFY(table);
            QCOMPARE(table->rowCount(), static_cast<int>(rows.size()));
            dialog->reject();
        });
        entry->trigger();
    }

    void highContrastPagesKeepTheLayout() {
        folia::ui::WebEnginePane* pane = window()->wbStandard(0);
        // The place and size of every element of the page, and the colours of text and ground.
        const QString layout = QStringLiteral(
            "Array.from(document.body.querySelectorAll('*')).map(function(e){"
            "var r=e.getBoundingClientRect();return "
            "[r.x,r.y,r.width,r.height].join(',')}).join(';')");
        const QString colours = QStringLiteral(
            "(function(){var p=getComputedStyle(document.querySelector('p'));"
            "var a=getComputedStyle(document.querySelector('a'));"
            "return [p.color,p.backgroundColor,a.color].join('|')})()");
        // Each element's box, joined in document order. An identical string after recolouring
        // shows that no element moved or resized.
        const QString before = Evaluate(pane, layout);
        QVERIFY(!before.isEmpty());
        QAction* entry = window()->findChild<QAction*>(QStringLiteral("actHighContrastPages"));
        QVERIFY(entry && entry->isCheckable());
        QVERIFY(window()->Desktop()->ViewMenu()->actions().contains(entry));
        entry->trigger();
        QVERIFY(window()->HighContrast()->On());
        // White text on black with yellow links.
        QTRY_COMPARE(Evaluate(pane, colours),
                     QStringLiteral("rgb(255, 255, 255)|rgb(0, 0, 0)|rgb(255, 255, 0)"));
        QCOMPARE(Evaluate(pane, layout), before);
        QCOMPARE(folia::ReaderSettings::Instance().Get("Reader", "HighContrastPages", ""),
                 std::string("true"));
        // The next page is drawn the same way, and off gives the publisher's colours back.
        window()->findChild<QAction*>(QStringLiteral("key_GO_SPINE_NextPage"))->trigger();
        QVERIFY(WaitForPage(pane, "/using.htm"));
        QTRY_COMPARE(Evaluate(pane, colours).section('|', 0, 0),
                     QStringLiteral("rgb(255, 255, 255)"));
        // A second trigger toggles the mode off. This also leaves the pages in publisher colours
        // for any later run.
        entry->trigger();
        QVERIFY(!window()->HighContrast()->On());
        QTRY_VERIFY(Evaluate(pane, colours).section('|', 0, 0) !=
                    QStringLiteral("rgb(255, 255, 255)"));
    }

    void readAloudReadsThePageOrTheSelection() {
        folia::ui::ReadAloud* speech = window()->Speech();
        QAction* read = window()->findChild<QAction*>(QStringLiteral("actReadAloud"));
        // With no speech engine the test passes after checking that the entries are absent.
        if (QTextToSpeech::availableEngines().isEmpty()) {
            // No engine: no entries at all.
            QVERIFY(!speech->Available());
            QVERIFY(!read);
            return;
        }
        QVERIFY(speech->Available() && read);
        QCOMPARE(read->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        folia::ui::WebEnginePane* pane = window()->wbStandard(0);
        // Nothing selected: the page from its top, as it is shown.
        Evaluate(pane, QStringLiteral("getSelection().removeAllRanges()"));
        // Whitespace is collapsed because the reader's last spoken text is expected in that
        // collapsed form.
        const QString page = Evaluate(pane, QStringLiteral("document.body.innerText")).simplified();
        QVERIFY(!page.isEmpty());
        read->trigger();
        QTRY_COMPARE(speech->LastText(), page);
        window()->findChild<QAction*>(QStringLiteral("actStopReading"))->trigger();
        QVERIFY(!speech->Reading());
        // A selection: that alone.
        const QString paragraph =
            Evaluate(pane,
                     QStringLiteral("(function(){var p=document.querySelector('p');"
                                    "getSelection().selectAllChildren(p);return p.innerText})()"))
                .simplified();
        // A paragraph equal to the whole page could not show that only the selection was read.
        QVERIFY(!paragraph.isEmpty() && paragraph != page);
        read->trigger();
        QTRY_COMPARE(speech->LastText(), paragraph);
        speech->Stop();
        QVERIFY(!speech->Reading());
    }

    void cleanupTestCase() {
        // The window is closed before start_ is destroyed, which owns it.
        window()->close();
        start_.reset();
    }
};

int main(int argc, char** argv) {
    // Qt WebEngine needs custom URL schemes and shared OpenGL contexts set up before the
    // application object exists. This is why the file defines its own main instead of QTEST_MAIN.
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "accessibility_test.moc"
