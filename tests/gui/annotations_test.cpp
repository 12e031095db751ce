// Notes, highlights and bookmarks in the reader window: a click in note mode places a note and
// opens the note window, whose text survives a new window on the same store; a selection in
// highlight mode is marked in place and again after the page is left and shown again, with the
// link inside it still working; a bookmark is added, listed and opened; in a new edition of the
// page the highlights and the note are drawn at their words again.

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QInputDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "annotations/usg_usr_sig.h"
#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "spine/ez_spine.h"
#include "support/debug_log.h"
#include "ui/annotations/frm_bookmarks.h"
#include "ui/annotations/frm_manage_notes.h"
#include "ui/annotations/frm_note_view.h"
#include "ui/annotations/window_annotations.h"
#include "ui/client_start.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;
using folia::gui::WaitForPage;

class AnnotationsTest : public QObject {
    Q_OBJECT

  private:
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    folia::ui::WebEnginePane* pane() { return window()->wbStandard(0); }
    folia::lyBrowserObject* browser() { return window()->DefaultBrowserObject(); }
    folia::ui::WindowAnnotations* annotations() { return window()->Annotations(); }
    folia::usgUsrSig* signature() { return folia::CurrentUserSignature(); }
    void Open() {
        start_ = std::make_unique<folia::ui::ClientStart>();
        QVERIFY(start_->OpenProject((root_ + "/notes.ezp").toStdString()));
        QVERIFY(WaitForPage(pane(), "/marsh.htm"));
    }
    void ShowLeaf(long id, const QString& page) {
        browser()->actionGoToThisLeaf(browser()->SpineCurrent()->AllLeaves().ItemByID(id), false);
        QVERIFY(WaitForPage(pane(), page));
    }
    // Selects characters of an element's text as the reader would with the mouse, then lets
    // the mouse button go over the page.
    void SelectAndRelease(const QString& script) {
        Evaluate(pane(), "(function(){var r=document.createRange();" + script +
                             "var s=window.getSelection();s.removeAllRanges();s.addRange(r);})()");
        QWidget* target = pane()->focusProxy() ? pane()->focusProxy() : pane();
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 5));
    }
    QString Marked() {
        return Evaluate(pane(),
                        "Array.prototype.map.call(document.querySelectorAll("
                        "'font[data-usg=\"mark\"]'),function(f){return "
                        "f.textContent;}).join('|')");
    }

    std::unique_ptr<folia::ui::ClientStart> start_;
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    QString root_;
    QTemporaryDir home_;

  private slots:
    void initTestCase() {
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        // The annotations are kept per user: a home of its own starts every run without any.
        QVERIFY(home_.isValid());
        qputenv("FOLIA_HOME", home_.path().toLocal8Bit());
        root_ = folia::gui::CopyFixture(QStringLiteral(FOLIA_GUI_FIXTURES "/notes"));
        Open();
        folia::InitDebugLog(start_->Folders().state);
        QVERIFY(signature() != nullptr);
        QCOMPARE(signature()->Notes().Count(), 0L);
    }

    void noteModeClickPlacesANoteAndOpensItsWindow() {
        QCOMPARE(QString::fromStdString(browser()->CurrentPageRef()), QStringLiteral("marsh.ezc"));
        window()->RunBuiltInAction("DO_Add_Note");
        QCOMPARE(browser()->AnnotationMode(), 2);
        QCOMPARE(Evaluate(pane(), "document.body.style.cursor"), QStringLiteral("crosshair"));
        QVERIFY(ClickElement(pane(), "far"));
        QTRY_COMPARE_WITH_TIMEOUT(signature()->Notes().Count(), 1L, 5000);
        const folia::usgNote& note = *signature()->Notes().item(1);
        QCOMPARE(note.PageRef, std::string("marsh.ezc"));
        QCOMPARE(note.UserName, std::string("all"));
        // The marker beside the paragraph, the margin made for it, and the note window.
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(pane(), "String(!!document.getElementById('usgNote_1'))"),
            QStringLiteral("true"), 5000);
        QCOMPARE(Evaluate(pane(), "document.body.style.marginLeft"), QStringLiteral("50px"));
        const QString level =
            "String(Math.abs(document.getElementById('usgNote_1')"
            ".parentNode.offsetTop-document.getElementById('far')"
            ".getBoundingClientRect().top-window.scrollY)<2)";
        QCOMPARE(Evaluate(pane(), level), QStringLiteral("true"));
        // The marker stays level with its element when the page is laid out again.
        Evaluate(pane(), "document.getElementById('title').style.fontSize='80px'");
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(pane(), level), QStringLiteral("true"), 5000);
        QCOMPARE(Evaluate(pane(),
                          "String(document.getElementById('far').getBoundingClientRect()"
                          ".top>400)"),
                 QStringLiteral("true"));
        QCOMPARE(Evaluate(pane(), "String(document.getElementById('usgNote_1').naturalWidth)"),
                 QStringLiteral("32"));
        folia::ui::frmNoteView* view = annotations()->NoteView();
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("New Note"));
        // A second click near it is refused; the same button again leaves the mode.
        QVERIFY(ClickElement(pane(), "far"));
        QTest::qWait(300);
        QCOMPARE(signature()->Notes().Count(), 1L);
        QTest::keyClicks(view->txtNote(), "Tides at dawn");
        QTest::keyClick(view->txtNote(), Qt::Key_Return);
        QTest::keyClicks(view->txtNote(), "second line");
        view->close();
        QCOMPARE(note.NoteEntries().item(1)->Text, std::string("Tides at dawn\r\nsecond line"));
        window()->RunBuiltInAction("DO_Add_Note");
        QCOMPARE(browser()->AnnotationMode(), 0);
        QCOMPARE(Evaluate(pane(), "document.body.style.cursor"), QStringLiteral("auto"));
        folia::gui::SaveScreenshot(window(), "annotations_note");
    }

    void escapeLeavesTheModeAndAClickOnAMarkerOpensTheNote() {
        window()->RunBuiltInAction("DO_Add_Highlight");
        QCOMPARE(browser()->AnnotationMode(), 1);
        QTest::keyClick(pane()->focusProxy(), Qt::Key_Escape);
        QCOMPARE(browser()->AnnotationMode(), 0);
        QVERIFY(ClickElement(pane(), "usgNote_1"));
        folia::ui::frmNoteView* view = annotations()->NoteView();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 5000);
        QVERIFY(view->windowTitle().startsWith(QStringLiteral("Note Made On ")));
        QCOMPARE(view->txtNote()->toPlainText(), QStringLiteral("Tides at dawn\nsecond line"));
        QCOMPARE(view->txtNote()->textCursor().position(), view->txtNote()->toPlainText().size());
        view->close();
    }

    void modeIsShownAndAStrayNoteLeftEmptyIsNotKept() {
        const long before = signature()->Notes().Count();
        window()->RunBuiltInAction("DO_Add_Note");
        QVERIFY(window()->statusBar()->currentMessage().startsWith(QStringLiteral("Note mode")));
        QVERIFY(ClickElement(pane(), "plain"));
        folia::ui::frmNoteView* view = annotations()->NoteView();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 5000);
        QCOMPARE(signature()->Notes().Count(), before + 1);
        const int32_t stray = signature()->Notes().NextFreeID() - 1;
        // Esc closes the window; the note, left empty, goes with its marker.
        QTest::keyClick(view->txtNote(), Qt::Key_Escape);
        QVERIFY(!view->isVisible());
        QCOMPARE(signature()->Notes().Count(), before);
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(pane(),
                     QStringLiteral("String(!!document.getElementById('usgNote_%1'))").arg(stray)),
            QStringLiteral("false"), 5000);
        // A note whose entries do not start at 1 shows its first entry and keeps what is typed.
        folia::usgNote* odd =
            signature()->Notes().Add("marsh.ezc", "", folia::usgDateTime(), 0, true, "all");
        odd->NoteEntries().Add("all", folia::usgDateTime::Now(), "entry seven", 7);
        annotations()->LaunchNote(odd->ID, QPoint(10, 10));
        QCOMPARE(view->txtNote()->toPlainText(), QStringLiteral("entry seven"));
        QTest::keyClicks(view->txtNote(), " and more");
        view->close();
        QCOMPARE(odd->NoteEntries().item(7)->Text, std::string("entry seven and more"));
        signature()->Notes().Remove(odd->ID);
        window()->RunBuiltInAction("DO_Add_Note");
        QCOMPARE(browser()->AnnotationMode(), 0);
        QVERIFY(window()->statusBar()->currentMessage().isEmpty());
    }

    void selectionInHighlightModeIsMarkedInPlace() {
        window()->RunBuiltInAction("DO_Add_Highlight");
        // Characters 5 to 9 of a plain paragraph.
        SelectAndRelease(
            "var t=document.getElementById('plain').firstChild;"
            "r.setStart(t,4);r.setEnd(t,9);");
        QTRY_COMPARE_WITH_TIMEOUT(signature()->Highlights().Count(), 1L, 5000);
        const folia::usgHighlight& h = *signature()->Highlights().item(1);
        // Anchored on the heading before the paragraph (HTML, HEAD, META, TITLE, BODY, H1).
        QCOMPARE(h.SourceIndex, 5);
        QCOMPARE(h.OffsetSourceIndex, 5);
        QCOMPARE(h.OffsetCharStart, 4);
        QCOMPARE(h.CharLength, 5);
        QCOMPARE(h.ColorSetID, 1);
        QCOMPARE(Marked(), QStringLiteral("efghi"));
        QCOMPARE(Evaluate(pane(), "document.getElementById('plain').textContent"),
                 QStringLiteral("abcdefghij is plain text."));
        // Across the start of a link: the link keeps its markup.
        SelectAndRelease(
            "var p=document.getElementById('linked');"
            "r.setStart(p.firstChild,5);r.setEnd(p.childNodes[1].firstChild,7);");
        QTRY_COMPARE_WITH_TIMEOUT(signature()->Highlights().Count(), 2L, 5000);
        QCOMPARE(Marked(), QStringLiteral("efghi|the |page on"));
        QCOMPARE(Evaluate(pane(), "document.getElementById('tideslink').textContent"),
                 QStringLiteral("page on tides"));
        window()->RunBuiltInAction("DO_Add_Highlight");
        QCOMPARE(browser()->AnnotationMode(), 0);
        folia::gui::SaveScreenshot(window(), "annotations_highlight");
    }

    void highlightsAreDrawnAgainAndTheLinkStillWorks() {
        QVERIFY(ClickElement(pane(), "tideslink"));
        QVERIFY(WaitForPage(pane(), "/pages/tides.htm"));
        QCOMPARE(Marked(), QString());
        ShowLeaf(1, "/marsh.htm");
        QTRY_COMPARE_WITH_TIMEOUT(Marked(), QStringLiteral("efghi|the |page on"), 5000);
        // Drawing again never wraps twice.
        browser()->DrawHighlights();
        QCOMPARE(Marked(), QStringLiteral("efghi|the |page on"));
        QCOMPARE(Evaluate(pane(), "String(document.querySelectorAll('font font').length)"),
                 QStringLiteral("0"));
        QVERIFY(Evaluate(pane(), "String(!!document.getElementById('usgNote_1'))") == "true");
    }

    void bookmarkIsAddedListedAndOpened() {
        window()->RunBuiltInAction("DO_Add_Bookmark");
        QCOMPARE(signature()->Bookmarks().Count(), 1L);
        const folia::usgBookmark& b = *signature()->Bookmarks().item(1);
        QCOMPARE(b.Text, std::string("Marsh notes"));
        QCOMPARE(b.PageRef, std::string("marsh.ezc"));
        folia::ui::frmBookmarks* list = annotations()->Bookmarks();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->tvBookmarks()->currentItem()->text(0), QStringLiteral("Marsh notes"));
        // The rename box is wide enough to show a long name whole.
        int width = 0;
        QTimer::singleShot(300, [&width] {
            if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                width = box->width();
                box->reject();
            }
        });
        list->findChild<QPushButton*>(QStringLiteral("cmdRename"))->click();
        QVERIFY2(width >= 480, qPrintable(QString::number(width)));
        list->RenameSelected(QStringLiteral("Before a walk"));
        list->GroupSelected(QStringLiteral("Walks"));
        QCOMPARE(b.Text, std::string("Before a walk"));
        QCOMPARE(signature()->BookmarkGroups().item(b.GroupID)->GroupTitle, std::string("Walks"));
        list->Refresh();
        QCOMPARE(list->tvBookmarks()->topLevelItem(0)->text(0), QStringLiteral("Walks"));
        QCOMPARE(list->tvBookmarks()->topLevelItem(0)->child(0)->text(0),
                 QStringLiteral("Before a walk"));
        ShowLeaf(2, "/pages/tides.htm");
        QVERIFY(list->SelectBookmark(1));
        list->OpenSelected();
        QVERIFY(WaitForPage(pane(), "/marsh.htm"));
        list->close();

        window()->RunBuiltInAction("DO_Manage_Notes");
        folia::ui::frmManageNotes* notes = annotations()->ManageNotes();
        QVERIFY(notes && notes->isVisible());
        QCOMPARE(notes->lstNotes()->topLevelItemCount(), 1);
        QCOMPARE(notes->lstNotes()->topLevelItem(0)->text(2), QStringLiteral("Tides at dawn"));
        notes->close();
    }

    void textSurvivesANewWindowOnTheSameStore() {
        // Saved a second after the last change, without closing the window.
        QTRY_VERIFY_WITH_TIMEOUT(!annotations()->SaveTimer().isActive(), 5000);
        std::string file = signature()->FileName();
        folia::usgUsrSig reread(file.substr(0, file.rfind('/')));
        QVERIFY(reread.Load(nullptr));
        QCOMPARE(reread.Notes().Count(), 1L);
        QCOMPARE(reread.Highlights().Count(), 2L);
        QCOMPARE(reread.Bookmarks().Count(), 1L);

        start_.reset();
        Open();
        QCOMPARE(signature()->Notes().item(1)->NoteEntries().item(1)->Text,
                 std::string("Tides at dawn\r\nsecond line"));
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(pane(), "String(!!document.getElementById('usgNote_1'))"),
            QStringLiteral("true"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Marked(), QStringLiteral("efghi|the |page on"), 5000);
        QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.join("\n")));
    }

    void aNewEditionDrawsEachAnnotationAtItsWords() {
        // The words were kept when the annotations were made.
        QCOMPARE(signature()->Highlights().item(1)->Quote.Exact, std::string("efghi"));
        QCOMPARE(signature()->Highlights().item(2)->Quote.Exact, std::string("the page on"));
        QCOMPARE(signature()->Highlights().item(1)->Place.Title, std::string("Marsh notes"));
        QVERIFY(!signature()->Notes().item(1)->Quote.Exact.empty());
        const int32_t noteElement = signature()->Notes().item(1)->SourceIndex;
        // A new edition of the page: a paragraph above everything annotated, a newer file.
        const QString file = root_ + "/library/marsh.htm";
        QFile page(file);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QString html = QString::fromUtf8(page.readAll());
        page.close();
        html.replace(QStringLiteral("</h1>"), QStringLiteral("</h1>\n<p>New in this edition.</p>"));
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write(html.toUtf8());
        page.close();
        QVERIFY(page.open(QIODevice::ReadWrite));
        QVERIFY(page.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                 QFileDevice::FileModificationTime));
        page.close();
        ShowLeaf(2, "/pages/tides.htm");
        ShowLeaf(1, "/marsh.htm");
        QTRY_COMPARE_WITH_TIMEOUT(Marked(), QStringLiteral("efghi|the |page on"), 5000);
        const folia::usgHighlight& h = *signature()->Highlights().item(1);
        QCOMPARE(h.PageVersion, browser()->CurrentPageVersion());
        QCOMPARE(h.SourceIndex, 6);  // the new paragraph now comes before the words
        QCOMPARE(signature()->Notes().item(1)->SourceIndex, noteElement + 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(pane(), "String(!!document.getElementById('usgNote_1'))"),
            QStringLiteral("true"), 5000);
    }

    void aLostHighlightIsListedNotDrawnAndAttachedAgain() {
        folia::usgHighlight& h = *signature()->Highlights().item(2);
        h.Orphaned = true;  // as a new edition without its words leaves it
        browser()->DrawHighlights();
        QCOMPARE(Marked(), QStringLiteral("efghi"));
        window()->RunBuiltInAction("DO_Manage_Notes");
        folia::ui::frmManageNotes* notes = annotations()->ManageNotes();
        QVERIFY(notes && notes->isVisible());
        notes->Refresh();
        QCOMPARE(notes->lstLost()->topLevelItemCount(), 1);
        QTreeWidgetItem* row = notes->lstLost()->topLevelItem(0);
        QCOMPARE(row->text(1), QStringLiteral("Marsh notes (marsh.ezc)"));
        QCOMPARE(row->text(2), QStringLiteral("the page on"));
        // Words chosen in the page, then "Attach here".
        Evaluate(
            pane(),
            "(function(){var r=document.createRange();"
            "var t=document.getElementById('plain').childNodes[2];r.setStart(t,2);"
            "r.setEnd(t,10);var s=window.getSelection();s.removeAllRanges();s.addRange(r);})()");
        notes->lstLost()->setCurrentItem(row);
        QVERIFY(notes->AttachSelected());
        QVERIFY(!h.Orphaned);
        QCOMPARE(h.Quote.Exact, std::string("is plain"));
        QCOMPARE(notes->lstLost()->topLevelItemCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Marked(), QStringLiteral("efghi|is plain"), 5000);
        notes->close();
    }

    void aSelectionAcrossParagraphsIsHighlightedWhole() {
        const long before = signature()->Highlights().Count();
        window()->RunBuiltInAction("DO_Add_Highlight");
        // From "text." at the end of one paragraph to "Read" at the start of the next. The marks
        // of the last test may still be drawn again, which replaces the text chosen: choose again
        // until the page has settled.
        for (int attempt = 0; attempt < 3 && signature()->Highlights().Count() == before;
             ++attempt) {
            SelectAndRelease(
                "var t=document.getElementById('plain').lastChild;"
                "var u=document.getElementById('linked').firstChild;"
                "r.setStart(t,t.length-5);r.setEnd(u,4);");
            if (QTest::qWaitFor([&] { return signature()->Highlights().Count() > before; }, 5000))
                break;
        }
        QVERIFY(signature()->Highlights().Count() > before);
        window()->RunBuiltInAction("DO_Add_Highlight");
        const QString marked = Marked();
        QVERIFY2(
            marked.contains(QStringLiteral("text.")) && marked.contains(QStringLiteral("Read")),
            qPrintable(marked));
        // Drawn again from the stored records, the same words are marked.
        browser()->DrawHighlights();
        QTRY_COMPARE_WITH_TIMEOUT(Marked(), marked, 5000);

        // The highlights are listed by page title and words, and removed from the list.
        window()->RunBuiltInAction("DO_Manage_Notes");
        folia::ui::frmManageNotes* notes = annotations()->ManageNotes();
        QVERIFY(notes && notes->isVisible());
        notes->Refresh();
        QTreeWidget* list = notes->lstHighlights();
        QCOMPARE(list->topLevelItemCount(), static_cast<int>(signature()->Highlights().Count()));
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Marsh notes"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("efghi"));
        QCOMPARE(notes->lstNotes()->topLevelItem(0)->text(0), QStringLiteral("Marsh notes"));
        const long count = signature()->Highlights().Count();
        list->setCurrentItem(list->topLevelItem(0));
        notes->RemoveSelectedHighlight();
        QCOMPARE(signature()->Highlights().Count(), count - 1);
        QCOMPARE(list->topLevelItemCount(), static_cast<int>(count - 1));
        QTRY_VERIFY_WITH_TIMEOUT(!Marked().startsWith(QStringLiteral("efghi")), 5000);
        notes->close();
    }
};

QTEST_MAIN(AnnotationsTest)
#include "annotations_test.moc"
