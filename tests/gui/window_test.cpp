// The reader window on a small publication: start on the default leaf, custom leaf links,
// links to page definitions, external links, history, reading order steps, jumps, layouts,
// resizing and closing.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "annotations/usg_usr_sig.h"
#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "spine/ez_spine.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/text.h"
#include "ui/client_start.h"
#include "ui/frm_jump_to.h"
#include "ui/page_scheme_handler.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;
using folia::gui::WaitForPage;

// QtTest runs the slots in declaration order on the one window opened in initTestCase, so tests
// depend on earlier ones: liveHelpersReadAndEditThePage uses the plain page left by the test
// before it, and the quit test must stay last because it closes the window.
class WindowTest : public QObject {
    Q_OBJECT

  private:
    // These helpers look the window, pane and browser up through start_ each time rather than
    // keeping pointers.
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* pane() { return window()->wbStandard(0); }
    folia::lyBrowserObject* browser() { return window()->DefaultBrowserObject(); }
    // A QVERIFY failure here is recorded, but it returns only from this helper, not from the
    // calling test.
    void ShowIntro() {
        browser()->GoHome();
        QVERIFY(WaitForPage(pane(), "/intro.htm"));
    }

    std::unique_ptr<folia::ui::ClientStart> start_;
    // Created before ClientStart, so messages shown while the project opens are caught too.
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    QString project_;

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        QString copy = folia::gui::CopyFixture(QStringLiteral(FOLIA_GUI_FIXTURES "/pub"));
        project_ = copy + "/pub.ezp";
        start_ = std::make_unique<folia::ui::ClientStart>();
        // Started before the project opens, so opening is logged as well.
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(start_->OpenProject(project_.toStdString()));
        QVERIFY(window() != nullptr);
    }

    void opensOnTheDefaultLeaf() {
        QVERIFY(window()->isVisible());
        QVERIFY(WaitForPage(pane(), "/intro.htm"));
        QCOMPARE(Evaluate(pane(), "document.getElementById('title').textContent"),
                 QStringLiteral("Welcome"));
        QVERIFY(browser()->Launched());
        QCOMPARE(QString::fromStdString(browser()->CurrentLeaf()->ID()), QStringLiteral("1"));
        // Caption and size from the project settings: 13500 x 9000 twips.
        QCOMPARE(window()->windowTitle(), QStringLiteral("Window Test - powered by Folia Reader"));
        // Twips at 15 per pixel: 13500 / 15 = 900 and 9000 / 15 = 600.
        QCOMPARE(window()->size(), QSize(900, 600));
        // Nothing may have been reported while the project was opening.
        QVERIFY(messages_->messages.isEmpty());
        folia::gui::SaveScreenshot(window(), "window_default_leaf");
    }

    void treeShowsTheSpine() {
        QTreeWidget* tree = window()->tvSpine();
        QVERIFY(tree->isVisible());
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Window Test"));
        // The spine's own leaves come before its branches.
        QCOMPARE(root->childCount(), 3);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("Welcome"));
        QCOMPARE(root->child(2)->text(0), QStringLiteral("Chapter"));
        QCOMPARE(root->child(2)->child(0)->text(0), QStringLiteral("Third page"));
        // The tree's selection follows the leaf that is shown.
        QCOMPARE(tree->currentItem(), root->child(0));
        // The tree lies in the TOC frame, the page in the default browser's frame.
        QCOMPARE(tree->parentWidget(), window()->frpFrame(1));
        QCOMPARE(pane()->parentWidget(), window()->frpFrame(0));
        // The default browser's frame on the screen, in twips.
        long x = 0, y = 0;
        // x and y come back in twips; the checks below allow 30 twips (2 pixels) either way, so a
        // frame at 100 pixels must give 1470 to 1530.
        window()->GetDefaultBrowserOffset(x, y);
        QPoint onScreen = window()->frpFrame(0)->mapToGlobal(QPoint(0, 0));
        QVERIFY(qAbs(x - onScreen.x() * 15) <= 30);
        QVERIFY(qAbs(y - onScreen.y() * 15) <= 30);
    }

    void customLeafLinkShowsTheLeafAndItsElement() {
        QVERIFY(ClickElement(pane(), "leaflink"));
        QVERIFY(WaitForPage(pane(), "/pages/second.htm"));
        QCOMPARE(QString::fromStdString(browser()->CurrentLeaf()->ID()), QStringLiteral("2"));
        // The leaf's element was brought into view and the tree follows the leaf.
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(pane(), "String((document.scrollingElement||document.body).scrollTop)")
                    .toInt() > 1000,
            5000);
        QCOMPARE(window()->tvSpine()->currentItem()->text(0), QStringLiteral("Second page"));
        // The custom scroll bar follows the page; the engine's own is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(window()->vscStandard(0)->isEnabled(), 5000);
        QScrollBar* bar = window()->vscStandard(0);
        QVERIFY(bar->maximum() > 20);
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 10, 5000);
        // The bar scrolls the page in steps of 100 pixels, and follows the page's own scrolling.
        bar->setValue(5);
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(pane(), "String((document.scrollingElement||document.body).scrollTop)"),
            QStringLiteral("500"), 5000);
        Evaluate(pane(), "(document.scrollingElement||document.body).scrollTop=1200");
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 12, 5000);
    }

    void historyStepsBackAndForwardThroughShownLeaves() {
        ShowIntro();
        QVERIFY(ClickElement(pane(), "leaflink"));
        QVERIFY(WaitForPage(pane(), "/pages/second.htm"));
        // One navigation is enough to create back history.
        QVERIFY(browser()->HasHistory());
        window()->RunBuiltInAction("GO_HistoryBack");
        QVERIFY(WaitForPage(pane(), "/intro.htm"));
        QCOMPARE(QString::fromStdString(browser()->CurrentLeaf()->ID()), QStringLiteral("1"));
        QVERIFY(browser()->HasForwardHistory());
        // Alt+Right steps forward again.
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QTest::keyClick(window(), Qt::Key_Right, Qt::AltModifier);
        QVERIFY(WaitForPage(pane(), "/pages/second.htm"));
        QCOMPARE(QString::fromStdString(browser()->CurrentLeaf()->ID()), QStringLiteral("2"));
        // After stepping forward to the newest entry, no forward history is left.
        QVERIFY(!browser()->HasForwardHistory());
    }

    void spineStepsFollowTheReadingOrder() {
        ShowIntro();
        window()->RunBuiltInAction("GO_SPINE_Next");
        QVERIFY(WaitForPage(pane(), "/pages/second.htm"));
        QCOMPARE(QString::fromStdString(browser()->CurrentLeaf()->ID()), QStringLiteral("2"));
        // Page Up steps to the previous page.
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QTest::keyClick(window(), Qt::Key_PageUp);
        QVERIFY(WaitForPage(pane(), "/intro.htm"));
        QCOMPARE(QString::fromStdString(browser()->CurrentLeaf()->ID()), QStringLiteral("1"));
        // Stepping back from the first leaf does nothing, so there is no page to wait for; the
        // pause lets any navigation start before the leaf is checked.
        window()->RunBuiltInAction("GO_SPINE_Previous");
        folia::gui::Pause(200);
        QCOMPARE(QString::fromStdString(browser()->CurrentLeaf()->ID()), QStringLiteral("1"));
    }

    void jumpDialogAsksForTheSection() {
        ShowIntro();
        folia::ui::frmJumpTo* dialog = window()->JumpDialog();
        QString shownDefault;
        // Scheduled before the action, which returns only once the dialog has closed, as the
        // checks right after it assume; the timer fires while the dialog is shown and answers it.
        QTimer::singleShot(200, dialog, [&] {
            shownDefault = dialog->TextBox()->selectedText();
            dialog->TextBox()->setText(QStringLiteral("second"));
            dialog->accept();
        });
        window()->RunBuiltInAction("GO_SPINE_JumpToLeaf");
        // The text preselected in the box when the dialog opened.
        QCOMPARE(shownDefault, QStringLiteral("WELCOME"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Jump to section"));
        QVERIFY(WaitForPage(pane(), "/pages/second.htm"));

        // A cancelled page jump leaves the page as it is.
        QTimer::singleShot(200, dialog, [&] { dialog->reject(); });
        window()->RunBuiltInAction("GO_SPINE_JumpToPage");
        // For a page jump the dialog asks for a page name instead of a section.
        QCOMPARE(dialog->Label()->text(), QStringLiteral("Page Name:"));
        QCOMPARE(QString::fromStdString(browser()->CurrentLeaf()->ID()), QStringLiteral("2"));
    }

    void definitionLinkShowsItsPage() {
        ShowIntro();
        QVERIFY(ClickElement(pane(), "ezclink"));
        QVERIFY(WaitForPage(pane(), "/third.htm"));
        QVERIFY(!browser()->ResultsActive());
    }

    void externalLinkOpensOnlyWebAddressesOutside() {
        ShowIntro();
        folia::gui::UrlRecorder recorder;
        QVERIFY(ClickElement(pane(), "extlink"));
        // The web link is handed to the outside opener once, and the pane stays on the intro page.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.opened.size(), 1, 10000);
        QCOMPARE(recorder.opened[0], QUrl("https://example.org/outside"));
        folia::gui::Pause(300);
        QVERIFY(pane()->url().toString().endsWith("/intro.htm"));

        messages_->messages.clear();
        QVERIFY(ClickElement(pane(), "filelink"));
        // A file link is not opened outside; the user gets a message naming the path instead, and
        // the recorder's count stays at 1.
        QTRY_COMPARE_WITH_TIMEOUT(messages_->messages.size(), 1, 10000);
        QVERIFY2(messages_->messages[0].contains("/etc/hostname"),
                 qPrintable(messages_->messages[0]));
        QCOMPARE(recorder.opened.size(), 1);
        QVERIFY(pane()->url().toString().endsWith("/intro.htm"));
        // Cleared so the final test's check for no messages sees only what happens after this
        // point.
        messages_->messages.clear();
    }

    void plainLinkNavigatesAfterItsExamination() {
        ShowIntro();
        QVERIFY(ClickElement(pane(), "plain"));
        QVERIFY(WaitForPage(pane(), "/plain.htm"));
        // After a plain link the browser is not set to ignore the next navigation and holds no
        // page definition.
        QVERIFY(!browser()->IgnoreNextNav());
        QVERIFY(browser()->CurrentPageDef() == nullptr);
    }

    // Relies on plain.htm being left shown by plainLinkNavigatesAfterItsExamination.
    void liveHelpersReadAndEditThePage() {
        // plain.htm is shown: <html><head>..</head><body><h1>Plain page</h1></body></html>
        auto body = pane()->GetBodyElement();
        QVERIFY(body.has_value());
        QCOMPARE(QString::fromStdString(body->tagName), QStringLiteral("BODY"));
        // Source indexes are positions in document.all: the H1 follows the BODY.
        auto heading = pane()->FindElementBySourceIndex(body->sourceIndex + 1);
        QVERIFY(heading.has_value());
        QCOMPARE(QString::fromStdString(heading->tagName), QStringLiteral("H1"));
        // An index beyond the document's elements gives no value rather than failing.
        QVERIFY(!pane()->FindElementBySourceIndex(100000).has_value());

        QVERIFY(pane()->SetDeepestContent(heading->sourceIndex, "<i>Marked</i>", true));
        QCOMPARE(Evaluate(pane(), "document.querySelector('h1').innerHTML"),
                 QStringLiteral("<i>Marked</i>"));
        // The base element is appended as the last child of the head, which the next check reads.
        QVERIFY(pane()->AddBaseHref("https://example.org/base/"));
        QCOMPARE(Evaluate(pane(),
                          "document.head.lastChild.tagName + ' ' + "
                          "document.head.lastChild.getAttribute('href')"),
                 QStringLiteral("BASE https://example.org/base/"));
        QVERIFY(pane()->SetBodyHTML("<p id=\"fresh\">New body</p>"));
        QCOMPARE(Evaluate(pane(), "document.getElementById('fresh').textContent"),
                 QStringLiteral("New body"));
        // Form values by property: a missing element has none, in bounded time.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!pane()->ElementProperty("nothere", "value").has_value());
        QVERIFY(clock.elapsed() < 5000);
    }

    void secondLayoutTabRedrawsTheFrames() {
        QTabBar* tabs = window()->tabLayouts();
        QVERIFY(tabs->isVisible());
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Page only"));
        QFrame* main = window()->frpFrame(0);
        QFrame* toc = window()->frpFrame(1);
        const int workWidth = window()->frpTop()->width();
        // In the first layout the page frame is indented and narrower than the work area.
        QVERIFY(main->x() > 0);
        QVERIFY(main->width() < workWidth);
        QRect tocBefore = toc->geometry();

        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(QString::fromStdString(window()->CurrentLayout()->ID()), QStringLiteral("ly2"));
        QCOMPARE(main->geometry(), QRect(0, 0, workWidth, window()->frpTop()->height()));
        // The pane and the custom scroll bar share the frame's width between them.
        QCOMPARE(pane()->width() + window()->vscStandard(0)->width(), main->width());
        // A frame the layout does not mention keeps its place.
        QCOMPARE(toc->geometry(), tocBefore);
        folia::gui::SaveScreenshot(window(), "window_second_layout");

        // Returns to the first layout, whose 75 % page width the resize test checks.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QVERIFY(main->x() > 0);
    }

    void resizeRedrawsTheCurrentLayout() {
        QFrame* main = window()->frpFrame(0);
        int before = main->width();
        window()->resize(window()->width() + 200, window()->height() + 100);
        QTRY_VERIFY_WITH_TIMEOUT(main->width() > before, 5000);
        // 75 % of the wider work area.
        QVERIFY(qAbs(main->width() - window()->frpTop()->width() * 3 / 4) <= 2);
    }

    // Must run last: it closes the shared window.
    void quitTimerClosesAndSavesTheUserSignature() {
        // The publication's own file, under the user signature folder; a change not yet saved
        // is written when the window closes.
        const std::string signature = folia::CurrentUserSignature()->FileName();
        QVERIFY(folia::StartsWith(signature, start_->Folders().UserSignatureFolder() + "/"));
        // Deleting the file first means its presence afterwards proves it was written on close.
        folia::DeleteFile(signature, true);
        QVERIFY(!folia::FileExists(signature));
        folia::CurrentUserSignature()->Bookmarks().Add("welcome.htm", "", {}, 1, true, "all", 0,
                                                       "unsaved", 0, {}, 1);
        // Starting the quit timer closes the window, as the next line waits for.
        window()->tmrQuit().start();
        QTRY_VERIFY_WITH_TIMEOUT(!window()->isVisible(), 5000);
        QVERIFY(folia::FileExists(signature));
        // After the close the window no longer holds a frame set.
        QVERIFY(window()->FrameSet() == nullptr);
        // Checks that no message was reported at any point since the last clear.
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }
};

int main(int argc, char** argv) {
    // Same setup order as the other GUI test: both calls come before the QApplication is built.
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
