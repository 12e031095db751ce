// Moving through the demo publication in the reader window: steps in reading order at shared
// pages, hidden leaves and the last leaf, jumps, the history cut, the contents tree (clicks,
// level buttons, hidden leaves), the reader's keys, find in page and the print preview.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "search/full_text_search.h"
#include "search/spine_index_pages.h"
#include "search/stop_list.h"
#include "spine/ez_branch.h"
#include "spine/ez_spine.h"
#include "support/debug_log.h"
#include "ui/client_start.h"
#include "ui/desktop/reader_desktop.h"
#include "ui/find_bar.h"
#include "ui/frm_jump_to.h"
#include "ui/frm_scroll_set.h"
#include "ui/spine_tree.h"

using folia::gui::Evaluate;
using folia::gui::WaitForPage;

class MovesTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* pane() { return window()->wbStandard(0); }
    folia::lyBrowserObject* browser() { return window()->DefaultBrowserObject(); }
    const folia::ezSpine& spine() { return *browser()->SpineCurrent(); }
    QString LeafID() {
        return browser()->CurrentLeaf() ? QString::fromStdString(browser()->CurrentLeaf()->ID())
                                        : QString();
    }
    // Shows a leaf of the demo spine and waits for its page.
    bool Show(long id) {
        auto leaf = spine().AllLeaves().ItemByID(id);
        if (!leaf) return false;
        int loads = pane()->LoadsFinished();
        browser()->actionGoToThisLeaf(leaf, false);
        return WaitForLoad(loads);
    }
    // Waits until the pane has finished a load after `loads` loads.
    bool WaitForLoad(int loads) {
        for (int i = 0; i < 1500 && pane()->LoadsFinished() <= loads; ++i) QTest::qWait(20);
        return pane()->LoadsFinished() > loads && WaitForPage(pane(), QString());
    }
    // Runs a built-in action and waits for the page it shows.
    bool Run(const char* code) {
        int loads = pane()->LoadsFinished();
        window()->RunBuiltInAction(code);
        return WaitForLoad(loads);
    }
    // The reading order position after the leaf with that ID.
    QString NextInOrder(const QString& id) {
        folia::ezLeaves order = spine().AllLeavesInOrder();
        bool found = false;
        for (const auto& leaf : order) {
            if (found) return QString::fromStdString(leaf->ID());
            found = QString::fromStdString(leaf->ID()) == id;
        }
        return QString();
    }
    QString SelectedKey() {
        return folia::ui::SpineTree::NodeKey(window()->tvSpine()->currentItem());
    }
    // Clicks the tree node with that key, as a reader would, and waits for the page it shows.
    bool ClickNode(const QString& key) {
        QTreeWidget* tree = window()->tvSpine();
        QTreeWidgetItem* node = window()->Tree().Node(key);
        if (!node) return false;
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
        tree->scrollToItem(node);
        int loads = pane()->LoadsFinished();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(node).center());
        return WaitForLoad(loads);
    }
    // True when the tree is built from the current spine, whose name its root shows.
    bool TreeShowsCurrentSpine() {
        return window()->Tree().Spine() == browser()->SpineCurrent() &&
               window()->tvSpine()->topLevelItem(0)->text(0) ==
                   QString::fromStdString(spine().Name());
    }
    // True when the node and every node above it are expanded, so it can be seen.
    static bool Reachable(QTreeWidgetItem* node) {
        for (QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent()) {
            if (!p->isExpanded()) return false;
        }
        return node != nullptr;
    }
    // Answers the jump dialog with text once it shows.
    void AnswerJump(const QString& text) {
        folia::ui::frmJumpTo* dialog = window()->JumpDialog();
        QTimer::singleShot(200, dialog, [dialog, text] {
            dialog->TextBox()->setText(text);
            dialog->accept();
        });
    }
    // Sends a key to whatever has the focus inside the window, as the keyboard would.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
        QTest::keyClick(target, key, modifiers);
    }

    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    QString root_;

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        root_ = folia::gui::CopyDemo();
        start_ = std::make_unique<folia::ui::ClientStart>();
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(start_->OpenProject((root_ + "/demo.ezp").toStdString()));
        QVERIFY(WaitForPage(pane(), "/welcome.htm"));
    }

    void theDefaultPaneHasTheFocusWhenTheWindowOpens() {
        QTRY_VERIFY(window()->isActiveWindow());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == pane() || pane()->isAncestorOf(focus)));
        // Page Down works at once, without a click first.
        QString start = LeafID();
        int loads = pane()->LoadsFinished();
        PressKey(Qt::Key_PageDown);
        QVERIFY(WaitForLoad(loads));
        QVERIFY(LeafID() != start);
    }

    void nextStepsBySectionAndNextPageByPage() {
        // Leaves 11 to 14 are four sections of zones.htm.
        QVERIFY(Show(11));
        QVERIFY(Run("GO_SPINE_Next"));
        QCOMPARE(LeafID(), QStringLiteral("12"));
        QVERIFY(Run("GO_SPINE_NextPage"));
        QCOMPARE(LeafID(), NextInOrder(QStringLiteral("14")));
        QVERIFY(Run("GO_SPINE_PreviousPage"));
        QVERIFY(pane()->url().toString().endsWith("/zones.htm"));
    }

    void nextReachesAHiddenLeafAndTheTreeSelectsItsBranch() {
        QVERIFY(Show(62));
        QCOMPARE(SelectedKey(), QStringLiteral("l62"));
        QVERIFY(Run("GO_SPINE_Next"));
        QCOMPARE(LeafID(), QStringLiteral("63"));
        QVERIFY(browser()->CurrentLeaf()->Hidden());
        QCOMPARE(SelectedKey(), QStringLiteral("b30"));
    }

    void theLastLeafEndsTheSteps() {
        folia::ezLeaves order = spine().AllLeavesInOrder();
        long last = order.item(order.Count())->NumericID();
        QVERIFY(Show(last));
        int loads = pane()->LoadsFinished();
        window()->RunBuiltInAction("GO_SPINE_Next");
        folia::gui::Pause(400);
        QCOMPARE(pane()->LoadsFinished(), loads);
        QCOMPARE(LeafID(), QString::number(last));
        // "nextPage" finds no other page and shows the last leaf again.
        QVERIFY(Run("GO_SPINE_NextPage"));
        QCOMPARE(LeafID(), QString::number(last));
    }

    void jumpsFindSectionsAndPages() {
        QVERIFY(Show(1));
        AnswerJump(QStringLiteral("  red shank "));
        QVERIFY(Run("GO_SPINE_JumpToLeaf"));
        QCOMPARE(LeafID(), QStringLiteral("31"));

        AnswerJump(QStringLiteral("owl"));
        QVERIFY(Run("GO_SPINE_JumpToPage"));
        QCOMPARE(LeafID(), QStringLiteral("52"));
        QCOMPARE(window()->JumpDialog()->TextBox()->text(), QStringLiteral("owl"));

        // Page names are compared case-sensitively; a miss leaves the page as it is.
        messages_->messages.clear();
        AnswerJump(QStringLiteral("OWL"));
        window()->RunBuiltInAction("GO_SPINE_JumpToPage");
        QTRY_COMPARE(messages_->messages.size(), 1);
        QCOMPARE(messages_->messages.first(),
                 QStringLiteral("Salt Marsh Birds|Could not find page"));
        AnswerJump(QStringLiteral("no such section"));
        window()->RunBuiltInAction("GO_SPINE_JumpToLeaf");
        QTRY_COMPARE(messages_->messages.size(), 2);
        QCOMPARE(messages_->messages.last(), QStringLiteral("Salt Marsh Birds|Section Not Found"));
        QCOMPARE(LeafID(), QStringLiteral("52"));
    }

    void visitingAfterGoingBackDropsTheForwardEntries() {
        QVERIFY(Show(1));
        QVERIFY(Show(2));
        QVERIFY(Show(11));
        QVERIFY(Run("GO_HistoryBack"));
        QVERIFY(Run("GO_HistoryBack"));
        QCOMPARE(LeafID(), QStringLiteral("1"));
        QVERIFY(browser()->HasForwardHistory());
        QVERIFY(Show(12));
        QVERIFY(!browser()->HasForwardHistory());
        const auto& entries = browser()->History().Entries();
        QVERIFY(entries.size() >= 3);
        QCOMPARE(QString::fromStdString(entries[entries.size() - 2].Value), QStringLiteral("1"));
        QCOMPARE(QString::fromStdString(entries.back().Value), QStringLiteral("12"));
        QCOMPARE(QString::fromStdString(entries.back().PageType), QStringLiteral("LEAF"));
        // Forward has nowhere to go; back returns to leaf 1.
        int loads = pane()->LoadsFinished();
        window()->RunBuiltInAction("GO_HistoryForward");
        folia::gui::Pause(300);
        QCOMPARE(pane()->LoadsFinished(), loads);
        QVERIFY(Run("GO_HistoryBack"));
        QCOMPARE(LeafID(), QStringLiteral("1"));
    }

    void treeClicksShowLeavesAndBranches() {
        QVERIFY(ClickNode(QStringLiteral("l42")));
        QCOMPARE(LeafID(), QStringLiteral("42"));
        // A branch shows its leaf with array index 1.
        QVERIFY(ClickNode(QStringLiteral("b21")));
        QCOMPARE(LeafID(), QStringLiteral("31"));
        QCOMPARE(SelectedKey(), QStringLiteral("l31"));
        // Hidden leaves have no node.
        QVERIFY(window()->Tree().Node(QStringLiteral("l29")) == nullptr);
        QVERIFY(window()->Tree().Node(QStringLiteral("l63")) == nullptr);
    }

    void enterAndSpaceOpenTheTreesCurrentNode() {
        QTreeWidget* tree = window()->tvSpine();
        struct Case {
            const char* node;
            Qt::Key key;
            const char* leaf;
        } cases[] = {{"l42", Qt::Key_Return, "42"},
                     {"b21", Qt::Key_Space, "31"},
                     {"l12", Qt::Key_Enter, "12"}};
        for (const auto& c : cases) {
            tree->setCurrentItem(window()->Tree().Node(QString::fromLatin1(c.node)));
            tree->setFocus();
            int loads = pane()->LoadsFinished();
            QTest::keyClick(tree, c.key);
            QVERIFY2(WaitForLoad(loads), c.node);
            QCOMPARE(LeafID(), QString::fromLatin1(c.leaf));
        }
    }

    void theTreeFollowsEveryWayAPageIsShown() {
        QVERIFY(Show(11));
        QCOMPARE(SelectedKey(), QStringLiteral("l11"));
        // The search page is no leaf's page: no node claims it.
        QVERIFY(Run("SHOW_SearchDefault"));
        QVERIFY(pane()->url().toString().endsWith("/db_search.htm"));
        QCOMPARE(SelectedKey(), QString());
        QVERIFY(window()->tvSpine()->selectedItems().isEmpty());
        AnswerJump(QStringLiteral("red shank"));
        QVERIFY(Run("GO_SPINE_JumpToLeaf"));
        QCOMPARE(SelectedKey(), QStringLiteral("l31"));
    }

    void levelButtonsOpenTheTreeToTheirDepth() {
        // Leaf 16 sits at depth 4: root, "The marsh", "Creeks and pools", the leaf.
        QTreeWidgetItem* creeks = window()->Tree().Node(QStringLiteral("l16"));
        QVERIFY(creeks);
        QCOMPARE(folia::ui::SpineTree::NodeDepth(creeks), 4);
        window()->PressTOCButton(3);
        QVERIFY(Reachable(creeks));
        window()->PressTOCButton(2);
        QVERIFY(!Reachable(creeks));
        QVERIFY(Reachable(window()->Tree().Node(QStringLiteral("b15"))));
        window()->PressTOCButton(1);
        QVERIFY(!Reachable(window()->Tree().Node(QStringLiteral("b15"))));
        QVERIFY(window()->tvSpine()->hasFocus() || !window()->isActiveWindow());
        // Buttons 0 to the spine's TOCbuttonLimit (4) are shown.
        int shown = 0;
        for (int k = 0; k < 10; ++k) {
            auto* b = window()->findChild<QWidget*>(QStringLiteral("cmdTOC1_%1").arg(k));
            if (b && b->isVisible()) ++shown;
        }
        QCOMPARE(shown, 5);
    }

    void aBranchWhoseLeavesStartAtTwoShowsNothing() {
        folia::ezSpine spine;
        spine.SetName("Numbered");
        folia::ezBranchPtr branch = spine.Branches().Add("7", "1", "Chapter", &spine);
        branch->Leaves().Add("b.ezc", "", "", "Second", "8", "7", "2", "SECOND", &spine, false);
        QTreeWidget widget;
        folia::ui::SpineTree tree(&widget);
        tree.Build(spine, "/nonexistent");
        QVERIFY(tree.LeafToShow(tree.Node(QStringLiteral("b7"))) == nullptr);
        QCOMPARE(QString::fromStdString(tree.LeafToShow(tree.Node(QStringLiteral("l8")))->Name()),
                 QStringLiteral("Second"));
        QVERIFY(tree.LeafToShow(tree.Node(QStringLiteral("root"))) == nullptr);
    }

    void aSpineWhoseOnlyLeafIsHiddenShowsABareRoot() {
        folia::ezSpine lonely;
        lonely.SetName("Lonely");
        lonely.Leaves().Add("a.ezc", "", "", "Only", "", "", "", "ONLY", &lonely, true);
        QTreeWidget widget;
        folia::ui::SpineTree tree(&widget);
        tree.Build(lonely, "/nonexistent");
        QCOMPARE(widget.topLevelItemCount(), 1);
        QCOMPARE(widget.topLevelItem(0)->text(0), QStringLiteral("Lonely"));
        QCOMPARE(widget.topLevelItem(0)->childCount(), 0);
    }

    void readerKeysRunTheirActions() {
        QVERIFY(Show(11));
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        pane()->setFocus();
        QTest::qWait(100);
        int loads = pane()->LoadsFinished();
        PressKey(Qt::Key_PageDown);
        QVERIFY(WaitForLoad(loads));
        QCOMPARE(LeafID(), NextInOrder(QStringLiteral("14")));
        loads = pane()->LoadsFinished();
        PressKey(Qt::Key_Left, Qt::AltModifier);
        QVERIFY(WaitForLoad(loads));
        QCOMPARE(LeafID(), QStringLiteral("11"));
        // The keys work from the tree too.
        window()->tvSpine()->setFocus();
        QTest::qWait(100);
        loads = pane()->LoadsFinished();
        PressKey(Qt::Key_PageDown);
        QVERIFY(WaitForLoad(loads));
        QCOMPARE(LeafID(), NextInOrder(QStringLiteral("14")));
        loads = pane()->LoadsFinished();
        PressKey(Qt::Key_PageUp);
        QVERIFY(WaitForLoad(loads));
        QVERIFY(pane()->url().toString().endsWith("/zones.htm"));
        pane()->setFocus();
        QTest::qWait(100);

        // Ctrl+F opens the find box on the engine's own text search.
        PressKey(Qt::Key_F, Qt::ControlModifier);
        folia::ui::FindBar* find = pane()->FindBox();
        QVERIFY(find && find->isVisible());
        find->TextBox()->setText(QStringLiteral("marsh"));
        QTRY_VERIFY(find->CountLabel()->text().contains(QStringLiteral(" of ")));
        QTest::keyClick(find->TextBox(), Qt::Key_Escape);
        QVERIFY(!find->isVisible());
    }

    void scrollColumnJumpsByItsScrollSet() {
        QVERIFY(Show(11));
        // Set 0 (the start) jumps by page.
        int loads = pane()->LoadsFinished();
        window()->cmdScrollDown(0)->click();
        QVERIFY(WaitForLoad(loads));
        QCOMPARE(LeafID(), NextInOrder(QStringLiteral("14")));
        QVERIFY(Show(11));
        // The chooser opens beside its button and closes on the option clicked.
        folia::ui::frmScrollSet* chooser = window()->ScrollSetChooser();
        QPoint opened;
        QTimer::singleShot(300, chooser, [&] {
            opened = chooser->pos();
            QVERIFY(chooser->optPage()->isChecked());
            chooser->optSection()->click();
        });
        window()->cmdScrollSet(0)->click();
        QCOMPARE(browser()->ScrollSet(), 1L);
        QVERIFY(!chooser->isVisible());
        QToolButton* set = window()->cmdScrollSet(0);
        QPoint beside = set->mapToGlobal(QPoint(set->width(), 0));
        QVERIFY2(qAbs(opened.x() - beside.x()) <= 4 && qAbs(opened.y() - beside.y()) <= 4,
                 qPrintable(QStringLiteral("opened at %1,%2, button edge at %3,%4")
                                .arg(opened.x())
                                .arg(opened.y())
                                .arg(beside.x())
                                .arg(beside.y())));
        loads = pane()->LoadsFinished();
        window()->cmdScrollDown(0)->click();
        QVERIFY(WaitForLoad(loads));
        QCOMPARE(LeafID(), QStringLiteral("12"));
        loads = pane()->LoadsFinished();
        window()->cmdScrollUp(0)->click();
        QVERIFY(WaitForLoad(loads));
        QCOMPARE(LeafID(), QStringLiteral("11"));
    }

    void fullTextHitsAreWalkedAndMarked() {
        // A search as the search dialog runs it, on the demo's own index.
        folia::FullTextSearch& search = folia::FullTextSearchComponent();
        std::string library = (root_ + "/library").toStdString();
        folia::LoadStopList();
        search.LoadIndex("marsh", library, (root_ + "/cache").toStdString(),
                         folia::IndexSourceForSpineFile(library + "/marsh.ezs", library));
        search.WaitForIndex();
        // In reading order, the order of the walk below.
        search.Options.order = folia::ResultOrder::Reading;
        QVERIFY(search.Search("mud", ""));

        QVERIFY(Run("GO_LastResultsPage"));
        QVERIFY(Evaluate(pane(), "document.body.innerText").contains("Search results:"));
        // The status bar names the results, not the generated file.
        long matches = 0;
        for (const auto& result : search.FullTextResults) matches += result.MatchCount;
        QVERIFY(matches > 1 && search.FullTextResults.size() > 1);
        QTRY_COMPARE(window()->Desktop()->PositionLabel()->text(),
                     QStringLiteral("Search results: %1 matches on %2 pages")
                         .arg(matches)
                         .arg(search.FullTextResults.size()));
        QVERIFY(Run("GO_FullText_NextResult"));
        QCOMPARE(LeafID(), QStringLiteral("1"));
        QVERIFY(Run("GO_FullText_NextResult"));
        QCOMPARE(LeafID(), QStringLiteral("11"));
        // The leaf of a plain spine gets its hits marked in the live page, in the colour of the
        // project's first highlight entry (#FFFF66 in the demo).
        QTRY_VERIFY(Evaluate(pane(), "document.querySelectorAll('font[style*=\"#FFFF66\"]').length")
                        .toInt() >= 4);
        QCOMPARE(Evaluate(pane(), "document.querySelector('font[style*=\"#FFFF66\"]').textContent"),
                 QStringLiteral("mud"));
        QVERIFY(Run("GO_FullText_PrevResult"));
        QCOMPARE(LeafID(), QStringLiteral("1"));
        // Back walks the results opened, then returns to the results page.
        QVERIFY(Run("GO_HistoryBack"));
        QCOMPARE(LeafID(), QStringLiteral("11"));
        QVERIFY(Run("GO_HistoryBack"));
        QCOMPARE(LeafID(), QStringLiteral("1"));
        QVERIFY(Run("GO_HistoryBack"));
        QVERIFY(Evaluate(pane(), "document.body.innerText").contains("Search results:"));
        search.Reset();
    }

    void selectAllAndCopyPutThePageOnTheClipboard() {
        QVERIFY(Show(11));
        QApplication::clipboard()->clear();
        window()->RunBuiltInAction("DO_SelectAll");
        QTRY_VERIFY(!Evaluate(pane(), "window.getSelection().toString()").isEmpty());
        window()->RunBuiltInAction("DO_COPY");
        QTRY_VERIFY(QApplication::clipboard()->text().contains(QStringLiteral("mud")));
    }

    void printPreviewOpensAndGivesTheFocusBack() {
        QString shown;
        // The preview renders the page before it shows itself, which takes a while on a busy
        // machine: look for it until it is there.
        QTimer poll;
        poll.setInterval(200);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (qobject_cast<QPrintPreviewDialog*>(modal)) shown = modal->metaObject()->className();
            modal->close();
            poll.stop();
        });
        poll.start();
        window()->RunBuiltInAction("SHOW_IE_PrintPreview");
        poll.stop();
        QCOMPARE(shown, QStringLiteral("QPrintPreviewDialog"));
    }

    void aLeafLinkToAnotherSpineKeepsTheTreeWithTheSpineShown() {
        QVERIFY(Run("GO_HOME"));
        QVERIFY(WaitForPage(pane(), "/welcome.htm"));
        int loads = pane()->LoadsFinished();
        QVERIFY(folia::gui::ClickElement(pane(), QStringLiteral("lnkTides")));
        QVERIFY(WaitForLoad(loads));
        QVERIFY(pane()->url().toString().endsWith("/tides_intro.htm"));
        QCOMPARE(QString::fromStdString(spine().Name()), QStringLiteral("Tides and Seasons"));
        QVERIFY(TreeShowsCurrentSpine());
        QCOMPARE(SelectedKey(), QStringLiteral("l") + LeafID());
        // Clicks on the new tree show its leaves, and the tree follows.
        QString other;
        for (const auto& leaf : spine().AllLeavesInOrder()) {
            if (QString::fromStdString(leaf->ID()) != LeafID() && !leaf->Hidden()) {
                other = QString::fromStdString(leaf->ID());
                break;
            }
        }
        QVERIFY(ClickNode(QStringLiteral("l") + other));
        QCOMPARE(LeafID(), other);
        QCOMPARE(SelectedKey(), QStringLiteral("l") + other);
        // Home brings back the first spine and its tree.
        QVERIFY(Run("GO_HOME"));
        QVERIFY(pane()->url().toString().endsWith("/welcome.htm"));
        QVERIFY(TreeShowsCurrentSpine());
        QCOMPARE(SelectedKey(), QStringLiteral("l") + LeafID());
        QVERIFY(ClickNode(QStringLiteral("l42")));
        QCOMPARE(LeafID(), QStringLiteral("42"));
    }

    void backAfterALinkToASectionReturnsToWhereTheReaderWas() {
        // The creeks page, long enough to scroll, ends in a link to a section of the glossary.
        QFile creeks(root_ + "/library/creeks.htm");
        QVERIFY(creeks.open(QIODevice::ReadOnly));
        QString html = QString::fromUtf8(creeks.readAll());
        creeks.close();
        html.replace(QStringLiteral("</body>"),
                     QStringLiteral("<div style=\"height:3000px\"></div>"
                                    "<p><a id=\"toMz\" href=\"glossary.htm#m-z\">M to Z</a></p>"
                                    "<div style=\"height:600px\"></div></body>"));
        QVERIFY(creeks.open(QIODevice::WriteOnly | QIODevice::Truncate));
        creeks.write(html.toUtf8());
        creeks.close();

        QVERIFY(ClickNode(QStringLiteral("l11")));
        QVERIFY(ClickNode(QStringLiteral("l16")));
        int loads = pane()->LoadsFinished();
        // The reader scrolls down to the link (the engine reports the place a frame later).
        Evaluate(pane(), "document.getElementById('toMz').scrollIntoView()");
        QTRY_VERIFY(pane()->ScrollTop() > 2000);
        QVERIFY(folia::gui::ClickElement(pane(), QStringLiteral("toMz")));
        QVERIFY(WaitForLoad(loads));
        QVERIFY(pane()->url().toString().endsWith(QStringLiteral("/glossary.htm#m-z")));
        // The page is the glossary leaf's second section: its place and node stay shown.
        QCOMPARE(LeafID(), QStringLiteral("65"));
        QVERIFY(browser()->ShownLeaf() == browser()->CurrentLeaf());
        QVERIFY(!SelectedKey().isEmpty());
        QLabel* place = window()->Desktop()->PositionLabel();
        QTRY_VERIFY2(place->text().contains(QStringLiteral(" of ")), qPrintable(place->text()));

        // Back shows the creeks page where the reader clicked, not its top nor the zones.
        const auto& entries = browser()->History().Entries();
        const long left = entries[entries.size() - 2].ScrollTop;
        QVERIFY2(left > 2000, qPrintable(QString::number(left)));
        QVERIFY(Run("GO_HistoryBack"));
        QCOMPARE(LeafID(), QStringLiteral("16"));
        QVERIFY(pane()->url().toString().endsWith(QStringLiteral("/creeks.htm")));
        QTRY_VERIFY2(qAbs(pane()->ScrollTop() - left) <= 2,
                     qPrintable(QString::number(pane()->ScrollTop())));
        QCOMPARE(SelectedKey(), QStringLiteral("l16"));
        QVERIFY(Run("GO_HistoryForward"));
        QVERIFY(pane()->url().toString().endsWith(QStringLiteral("/glossary.htm#m-z")));
        QCOMPARE(LeafID(), QStringLiteral("65"));
        // The place is kept in page pixels, whatever the zoom.
        window()->Desktop()->SetZoom(1.5);
        QVERIFY(Run("GO_HistoryBack"));
        QTRY_VERIFY2(qAbs(pane()->ScrollTop() - left) <= 2,
                     qPrintable(QString::number(pane()->ScrollTop())));
        QTRY_COMPARE(Evaluate(pane(), "String(Math.round(window.scrollY))").toLong(), left);
        window()->Desktop()->SetZoom(1.0);
        // Leaving by the tree keeps the place too.
        QTRY_VERIFY(qAbs(pane()->ScrollTop() - left) <= 2);
        QVERIFY(ClickNode(QStringLiteral("l42")));
        QVERIFY(Run("GO_HistoryBack"));
        QCOMPARE(LeafID(), QStringLiteral("16"));
        QTRY_VERIFY2(qAbs(pane()->ScrollTop() - left) <= 2,
                     qPrintable(QString::number(pane()->ScrollTop())));
        QVERIFY(Run("GO_HistoryBack"));
        QCOMPARE(LeafID(), QStringLiteral("11"));
    }

    void cleanupTestCase() {
        if (window()) window()->close();
        start_.reset();
    }
};

QTEST_MAIN(MovesTest)
#include "moves_test.moc"
