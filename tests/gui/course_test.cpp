// The sample course in the reader window: it opens in English by its folder name, moves through
// chapters by the pages' dmrnav links and by the toolbar, keeps an answer typed on the progress
// page across a restart (also when the window closes on that page), marks terms from a page
// script, searches itself, and follows its language.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <filesystem>

#include "browse/ly_browser_object.h"
#include "gui_support.h"
#include "runtime/dmr_client_runtime.h"
#include "runtime/dmr_course_pages.h"
#include "runtime/dmr_language.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/user_folders.h"
#include "ui/client_start.h"
#include "ui/desktop/reader_desktop.h"
#include "ui/page_scheme_handler.h"
#include "ui/search/frm_result_list.h"
#include "ui/search/quick_search_bar.h"
#include "ui/ts_command_bars.h"

using folia::gui::ClickElement;
using folia::gui::Evaluate;

namespace {

// The course folder inside the samples tree. Every Open uses its lrn.ezp, and the answer checks
// rebuild the course's answers file from this same path, so both must name the same folder.
const QString kCourse = QStringLiteral(FOLIA_SAMPLES "/lrn");

}  // namespace

class CourseTest : public QObject {
    Q_OBJECT

  private:
    // Both accessors go through start_, so they work only after a project is open. Each call
    // returns the window of the current ClientStart, never one kept from before a restart.
    folia::ui::frmClient* window() { return start_->MainWindow(); }
    // The reading pane is standard pane 0. Every script check and click in these tests runs there.
    folia::ui::WebEnginePane* pane() { return window()->wbStandard(0); }

    // A failed QVERIFY here marks the test failed but returns only from Open, so the caller goes
    // on and its next wait fails as well.
    void Open() {
        // The old ClientStart is destroyed before the new one is made, so only one window exists
        // at a time.
        start_.reset();
        start_ = std::make_unique<folia::ui::ClientStart>();
        QVERIFY(start_->OpenProject((kCourse + "/lrn.ezp").toStdString()));
        QVERIFY(window()->DefaultBrowserObject()->Runtime());
    }

    // Waits until the script's value is the one expected.
    bool WaitFor(const QString& script, const QString& expected, int timeoutMs = 30000) {
        // Polls every 50 ms until timeoutMs. It skips evaluation while the pane is loading, so a
        // half-loaded page is never read. With the default 30000 ms that is at most about 600
        // polls, and fewer since each evaluation also takes time.
        QElapsedTimer clock;
        clock.start();
        QString last;
        while (clock.elapsed() < timeoutMs) {
            if (!pane()->Loading()) {
                last = Evaluate(pane(), script);
                if (last == expected) return true;
            }
            folia::gui::Pause(50);
        }
        // The last value is empty if the pane never stopped loading. That tells a page that never
        // came apart from one that held the wrong value.
        qWarning() << "waited for" << expected << "from" << script << "last" << last;
        return false;
    }
    // The ||{} and ||'' turn a page with no title element into an empty string instead of a script
    // error, so the wait goes on through such pages.
    bool WaitForTitle(const QString& title) {
        return WaitFor(QStringLiteral("(document.getElementById('title')||{}).textContent||''"),
                       title);
    }

    // Replaced by each Open and by the video test's restart, and destroyed in cleanupTestCase.
    std::unique_ptr<folia::ui::ClientStart> start_;
    // Tests clear its messages list before a step that must show a message, and check that it
    // stays empty after steps that must not.
    std::unique_ptr<folia::gui::MessageCatcher> messages_;
    // Its opened list gathers the URLs handed to the desktop. Its counts run from creation or from
    // the last clear.
    std::unique_ptr<folia::gui::UrlRecorder> urls_;

  private slots:
    void initTestCase() {
        // Made once for the whole run. Later tests clear their lists rather than making new
        // catchers.
        messages_ = std::make_unique<folia::gui::MessageCatcher>();
        urls_ = std::make_unique<folia::gui::UrlRecorder>();
        folia::UserFolders folders = folia::UserFolders::FromEnvironment();
        // The folders are created before the debug log is pointed at the state folder inside them.
        folders.Ensure();
        folia::InitDebugLog(folders.state);
        // A fresh reader: no answers nor reading position kept from an earlier run.
        folia::DeleteFile(folia::CourseAnswersFile(folders.data, kCourse.toStdString()), true);
        // Without this, the course could reopen where an earlier run left it, and the first wait
        // for Welcome would fail.
        std::filesystem::remove(folia::ui::ReadingPositionsFile());
    }

    void opensInEnglishWithItsPictures() {
        Open();
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
        // The page's script reached the runtime through the bridge.
        QVERIFY(WaitFor(QStringLiteral("document.getElementById('lang').textContent"),
                        QStringLiteral("english")));
        QCOMPARE(Evaluate(pane(), QStringLiteral("document.characterSet")),
                 QStringLiteral("UTF-8"));
        // naturalWidth stays 0 until the picture has loaded. Waiting for 120 therefore shows the
        // image file was found and decoded, not just that the tag exists.
        QVERIFY(WaitFor(QStringLiteral("String(document.querySelector('img.pic').naturalWidth)"),
                        QStringLiteral("120")));
        // Counts the command-bar buttons that got an icon. The total is compared exactly, so one
        // button losing its picture fails here.
        int withIcon = 0;
        for (auto& button : window()->CommandBars()->Buttons()) withIcon += !button.icon.isNull();
        QCOMPARE(withIcon, 7);
        QCOMPARE(window()->windowTitle(), QStringLiteral("Marsh Course"));
        // The publication itself is only read.
        QVERIFY(!folia::FileExists(
            (kCourse + "/library/dmrroot/english/showchapter.htm").toStdString()));
    }

    void movesByLinksAndToolbar() {
        // Qt Test runs the slots in declaration order, so this starts on the Welcome page left by
        // the first test. Each test below likewise begins where the previous one ended.
        QVERIFY(ClickElement(pane(), QStringLiteral("toc3")));
        QVERIFY(WaitForTitle(QStringLiteral("Plants")));
        QVERIFY(ClickElement(pane(), QStringLiteral("toanswers")));
        // The mode text and the URL fragment are read in one script, so the page mode and the
        // anchor are checked together.
        QVERIFY(WaitFor(QStringLiteral("document.getElementById('mode').textContent+location.hash"),
                        QStringLiteral("answers#q1")));
        // The chapter neighbours come from the runtime, not the page: after toc3 opened Plants,
        // the runtime gives 2 as previous and 4 as the next shown.
        auto* runtime =
            dynamic_cast<folia::dmrClientRuntime*>(window()->DefaultBrowserObject()->Runtime());
        QVERIFY(runtime);
        QCOMPARE(runtime->PrevChapter(), std::string("2"));
        QCOMPARE(runtime->NextChapterShown(), std::string("4"));
        window()->RunMenuKey("t8m1");  // Next
        QVERIFY(WaitForTitle(QStringLiteral("Birds")));
        QVERIFY(ClickElement(pane(), QStringLiteral("prev")));
        QVERIFY(WaitForTitle(QStringLiteral("Plants")));
        window()->RunMenuKey("t12m1");  // Help
        QVERIFY(WaitForTitle(QStringLiteral("Help")));
        // The address must lie under the English folder, so Help follows the course's language.
        QVERIFY(pane()->CurrentAddress().find("/dmrroot/english/help.htm") != std::string::npos);
        window()->RunMenuKey("t10m1");  // Home
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
        QVERIFY(ClickElement(pane(), QStringLiteral("exlink")));
        // exlink goes to the desktop, not the pane. The count of 1 relies on nothing having been
        // opened earlier in the run, since the list is not cleared before this.
        QTRY_COMPARE(urls_->opened.size(), 1);
        QCOMPARE(urls_->opened[0], QUrl(QStringLiteral("https://example.org/marsh")));
        // Without a full-text index the search action searches the course itself.
        messages_->messages.clear();
        QVERIFY(ClickElement(pane(), QStringLiteral("search")));
        QVERIFY(WaitForTitle(QStringLiteral("Search results")));
        // The results page must come without any message along the way.
        QVERIFY(messages_->messages.isEmpty());
        // Back to Welcome so the next test starts from a known page.
        window()->RunMenuKey("t10m1");  // Home
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
    }

    void quickSearchFindsChaptersAndMarksThem() {
        folia::ui::QuickSearchBar* bar = window()->QuickSearch();
        // Keystrokes reach the box only if the bar is shown and enabled, so both are checked
        // first.
        QVERIFY(bar && bar->isVisible() && bar->isEnabled());
        QLineEdit* box = bar->txtQuickSearch();
        box->clear();
        QTest::keyClicks(box, QStringLiteral("Mud"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(WaitFor(QStringLiteral("document.getElementById('summary').textContent"),
                        QStringLiteral("2 chapters found")));
        // Both result titles are joined by a slash and compared in one evaluation.
        QCOMPARE(Evaluate(pane(), QStringLiteral("document.getElementById('result1').textContent"
                                                 "+'/'+document.getElementById('result2')"
                                                 ".textContent")),
                 QStringLiteral("Tides/Birds"));
        // A result opens its chapter with the words marked.
        QVERIFY(ClickElement(pane(), QStringLiteral("result2")));
        QVERIFY(WaitForTitle(QStringLiteral("Birds")));
        // The search typed Mud, yet the marked text is mud, so matching ignores case. Exactly one
        // marked word is expected in Birds.
        QVERIFY(WaitFor(QStringLiteral("Array.from(document.querySelectorAll('.DMRhighlightPen1'))"
                                       ".map(function(e){return e.textContent;}).join(',')"),
                        QStringLiteral("mud")));

        // The results list shows the same chapters and opens them.
        bar->ShowResultList(false);
        // One list widget serves both views below: ShowResultList(false) fills it with results,
        // true with recent searches.
        folia::ui::frmResultList* list = bar->ResultList();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 5000);
        QCOMPARE(list->lstResults()->count(), 2);
        // Each entry starts with the chapter title and an em dash. The text after it is not
        // checked.
        QVERIFY(list->lstResults()->item(0)->text().startsWith(QStringLiteral("Tides \u2014 ")));
        QVERIFY(list->lstResults()->item(1)->text().startsWith(QStringLiteral("Birds \u2014 ")));
        list->Choose(0);
        QVERIFY(WaitForTitle(QStringLiteral("Tides")));
        // The same search marks two words in Tides.
        QVERIFY(WaitFor(QStringLiteral("String(document.querySelectorAll('.DMRhighlightPen1')"
                                       ".length)"),
                        QStringLiteral("2")));
        // The recent searches, newest first, search again.
        bar->ShowResultList(true);
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 5000);
        QCOMPARE(list->lstResults()->count(), 2);
        // Mud is the newest entry. tide is never typed in this test, so it was searched earlier in
        // the run, and these counts depend on the tests before.
        QCOMPARE(list->lstResults()->item(0)->text(), QStringLiteral("Mud"));
        QCOMPARE(list->lstResults()->item(1)->text(), QStringLiteral("tide"));
        // Choosing the older entry runs that search again, as the criteria on the results page
        // show.
        list->Choose(1);
        QVERIFY(WaitFor(QStringLiteral("document.getElementById('criteria').textContent"),
                        QStringLiteral("tide")));
        QVERIFY(messages_->messages.isEmpty());
        window()->RunMenuKey("t10m1");  // Home
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
    }

    void marksTermsFromThePage() {
        // Starts on the Welcome page left by the previous test. Its mark element runs a page
        // script, which must mark terms with two different pens.
        QVERIFY(ClickElement(pane(), QStringLiteral("mark")));
        QVERIFY(
            WaitFor(QStringLiteral("String(document.querySelectorAll('.DMRhighlightPen1').length>0"
                                   "&&document.querySelectorAll('.DMRhighlightPen2').length>0)"),
                    QStringLiteral("true")));
    }

    void keepsAnAnswerAcrossARestart() {
        window()->RunMenuKey("t13m1");  // Progress: chapter 5
        QVERIFY(WaitForTitle(QStringLiteral("Your progress")));
        // Clicking the field gives it focus, so keys sent to the pane's focus proxy land in it.
        QVERIFY(ClickElement(pane(), QStringLiteral("col4_2")));
        QTest::keyClicks(pane()->focusProxy(), QStringLiteral("salt pans"));
        QVERIFY(WaitFor(QStringLiteral("document.getElementById('col4_2').value"),
                        QStringLiteral("salt pans")));
        // Leaving by the page's next link, the answer is already in the file once Looking back
        // shows, so the file is read once, with no retry.
        QVERIFY(ClickElement(pane(), QStringLiteral("next")));
        QVERIFY(WaitForTitle(QStringLiteral("Looking back")));
        std::string answers = folia::CourseAnswersFile(folia::UserFolders::FromEnvironment().data,
                                                       kCourse.toStdString());
        // The col4_2 field is stored under a col4ans tag.
        QVERIFY(folia::ffgetFileAsString(answers).find("<col4ans>salt pans</col4ans>") !=
                std::string::npos);

        // A restart. The course opens on Welcome, and the progress page must then fill col4_2 from
        // the stored answers.
        Open();
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
        window()->RunMenuKey("t13m1");
        QVERIFY(WaitForTitle(QStringLiteral("Your progress")));
        QCOMPARE(Evaluate(pane(), QStringLiteral("document.getElementById('col4_2').value")),
                 QStringLiteral("salt pans"));
    }

    void keepsAnAnswerWhenTheProgressPageIsLeftOrTheWindowCloses() {
        window()->RunMenuKey("t10m1");  // Home
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
        window()->RunMenuKey("t13m1");
        QVERIFY(WaitForTitle(QStringLiteral("Your progress")));
        // Left by the engine's history, which does not pass the runtime.
        QVERIFY(ClickElement(pane(), QStringLiteral("col6_1")));
        QTest::keyClicks(pane()->focusProxy(), QStringLiteral("curlew"));
        QVERIFY(WaitFor(QStringLiteral("document.getElementById('col6_1').value"),
                        QStringLiteral("curlew")));
        // back() is the web engine's own history step.
        pane()->back();
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
        std::string answers = folia::CourseAnswersFile(folia::UserFolders::FromEnvironment().data,
                                                       kCourse.toStdString());
        // QTRY_VERIFY retries the file read, because here the answer may be written only some time
        // after the page changes.
        QTRY_VERIFY(folia::ffgetFileAsString(answers).find("<col6ans>curlew</col6ans>") !=
                    std::string::npos);

        // A third answer, this time with no navigation after typing.
        window()->RunMenuKey("t13m1");
        QVERIFY(WaitForTitle(QStringLiteral("Your progress")));
        QVERIFY(ClickElement(pane(), QStringLiteral("col7_3")));
        QTest::keyClicks(pane()->focusProxy(), QStringLiteral("avocet"));
        // Once the page holds what was typed, the window closes at once (well before the
        // answer would be stored for the pause in typing).
        QVERIFY(WaitFor(QStringLiteral("document.getElementById('col7_3').value"),
                        QStringLiteral("avocet")));
        window()->close();
        // The course reopens where it was left: at the progress page.
        Open();
        QVERIFY(WaitForTitle(QStringLiteral("Your progress")));
        // Nothing left the page after typing, so col7_3 holds avocet only if closing the window
        // stored it.
        QCOMPARE(Evaluate(pane(), QStringLiteral("document.getElementById('col7_3').value")),
                 QStringLiteral("avocet"));
    }

    void frenchCaptionsAndTitle() {
        // From its start, not where the last test left it.
        std::filesystem::remove(folia::ui::ReadingPositionsFile());
        // The option is set only around Open and cleared right after. The French choice applies to
        // this opening alone, and later opens go back to choosing by folder name.
        folia::SetCourseLanguageOption("french");
        Open();
        folia::SetCourseLanguageOption("");
        QVERIFY(WaitForTitle(QStringLiteral("Bienvenue")));
        QString home;
        // Reads the caption of the action behind the Home key. home stays empty if no button has
        // that key, and the compare then fails.
        for (auto& button : window()->CommandBars()->Buttons()) {
            if (button.key == "t10m1") home = button.action->text();
        }
        QCOMPARE(home, QStringLiteral("Accueil"));
        QCOMPARE(window()->windowTitle(), QStringLiteral("FRQBilan"));
        QVERIFY(WaitFor(QStringLiteral("document.getElementById('lang').textContent"),
                        QStringLiteral("french")));
    }

    // A course hands the desktop nothing without the reader's own click on the link: not an
    // outside address a script sends it to, not a video a script asks for, and with a click,
    // only a file whose content is a video (a desktop entry named like one stays closed).
    void videosAndOutsideAddressesOpenOnlyFromTheReadersClick() {
        // Works on a copy, so the planted file never enters the sample course itself.
        const QString copy = folia::gui::CopyFixture(kCourse);
        {
            // A file named like a video whose content is a desktop entry, not a video.
            QFile entry(copy + "/video/evil.mpg");
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write("[Desktop Entry]\nType=Application\nExec=sh -c 'touch /tmp/x'\n");
        }
        // The same restart as Open, but on the copy's project file.
        start_.reset();
        start_ = std::make_unique<folia::ui::ClientStart>();
        // The copy's folder name would choose Spanish.
        folia::SetCourseLanguageOption("english");
        QVERIFY(start_->OpenProject((copy + "/lrn.ezp").toStdString()));
        folia::SetCourseLanguageOption("");
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
        // Both lists are cleared so the counts below cover only this test.
        urls_->opened.clear();
        messages_->messages.clear();
        // The script points exlink at an outside address and clicks it and the video link itself,
        // with no click by the reader. It ends with true so Evaluate gets a value back.
        Evaluate(pane(),
                 "var a=document.getElementById('exlink');"
                 "a.href='dmrnav.htm?action=exlink&url=https://example.org/evil';a.focus();"
                 "a.click();document.getElementById('video').click();true");
        // The check is for absence, so nothing can be waited for. A fixed 1500 ms pause gives any
        // opening time to happen.
        folia::gui::Pause(1500);
        // The failure text shows the first URL opened, read with value(0) because the list is
        // expected to be empty.
        QVERIFY2(urls_->opened.isEmpty(), qPrintable(urls_->opened.value(0).toString()));

        // The page must still be Welcome, so the scripted clicks did not navigate.
        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
        Evaluate(pane(),
                 "document.getElementById('video').href="
                 "'dmrnav.htm?action=lrnvideo&video=evil.mpg';true");
        // A real click, but the file is a desktop entry. Exactly one message naming it must
        // follow, and nothing is handed to the desktop.
        QVERIFY(ClickElement(pane(), QStringLiteral("video")));
        QTRY_COMPARE_WITH_TIMEOUT(messages_->messages.size(), 1, 10000);
        QVERIFY2(messages_->messages[0].contains("evil.mpg"), qPrintable(messages_->messages[0]));
        QVERIFY(urls_->opened.isEmpty());

        QVERIFY(WaitForTitle(QStringLiteral("Welcome")));
        Evaluate(pane(),
                 "document.getElementById('video').href="
                 "'dmrnav.htm?action=lrnvideo&video=tbs01.mpg';true");
        // A real click on a file in the copy's video folder. It must be opened as a local file
        // URL.
        QVERIFY(ClickElement(pane(), QStringLiteral("video")));
        QTRY_COMPARE_WITH_TIMEOUT(urls_->opened.size(), 1, 10000);
        QVERIFY(urls_->opened[0].isLocalFile());
        QVERIFY(urls_->opened[0].toLocalFile().endsWith("/video/tbs01.mpg"));
    }

    // The window is torn down while the QApplication made in main still exists.
    void cleanupTestCase() { start_.reset(); }
};

int main(int argc, char** argv) {
    folia::ui::RegisterEngineSchemes();
    // The attribute is set before the QApplication is constructed, since Qt reads it at
    // construction. Scheme registration is also called before that point.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    CourseTest test;
    // qExec runs the private slots in declaration order and returns non-zero when any test failed,
    // which becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "course_test.moc"
