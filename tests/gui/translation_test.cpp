// The window in the reader's language: every translation complete and consistent with its
// source, the language taken from the locale (LANG=fr_FR.UTF-8 here) unless a setting or the
// command line says otherwise, and the window's own menus and status line in French.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include "gui_support.h"
#include "support/reader_settings.h"
#include "ui/client_start.h"
#include "ui/desktop/reader_desktop.h"
#include "ui/language/reader_language.h"
#include "ui/page_scheme_handler.h"

using folia::gui::WaitForPage;

namespace {

// The %1 ... %9 of a text, sorted, and its mnemonic markers (a lone &).
QStringList Placeholders(const QString& text) {
    QStringList found;
    // The pattern takes one digit after the percent sign, so "%10" counts as "%1", and every match
    // is kept, repeats included.
    for (const auto& m : QRegularExpression(QStringLiteral("%\\d")).globalMatch(text))
        found << m.captured();
    // Sorting lets a translation put its placeholders in another order: "%2 of %1" and "%1 de %2"
    // both give ["%1", "%2"], while "%1 %1" still differs from "%1".
    found.sort();
    return found;
}
int Mnemonics(QString text) {
    // Escaped ampersands are dropped before counting, so "Save && &Quit" becomes "Save  &Quit" and
    // gives 1; the text is taken by value, so the caller's string is not changed.
    return static_cast<int>(text.remove(QStringLiteral("&&")).count(QLatin1Char('&')));
}

}  // namespace

class TranslationTest : public QObject {
    Q_OBJECT

  private slots:
    // Checks every folia_*.ts file in FOLIA_TRANSLATIONS, not only the three languages named
    // below, message by message against its source text.
    void everyTranslationIsComplete() {
        const QStringList files =
            QDir(QStringLiteral(FOLIA_TRANSLATIONS)).entryList({QStringLiteral("folia_*.ts")});
        // Each required language must have its file; any further file found is checked as well.
        for (const char* language : {"fr", "es", "de"})
            QVERIFY2(files.contains(QStringLiteral("folia_%1.ts").arg(language)), language);
        for (const QString& name : files) {
            QFile file(QStringLiteral(FOLIA_TRANSLATIONS) + "/" + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&file);
            // Holds the text of the last <source> met, so each <translation> is compared with the
            // source that precedes it in the file.
            QString source;
            int messages = 0;
            while (!xml.atEnd()) {
                // Only start elements matter; text, end tags and comments are skipped here.
                if (xml.readNext() != QXmlStreamReader::StartElement) continue;
                if (xml.name() == QLatin1String("source")) {
                    source = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    const QString type = xml.attributes().value(QStringLiteral("type")).toString();
                    const QString text = xml.readElementText();
                    const QString where = name + ": " + source;
                    // Any type attribute on a translation fails the test, which in the Qt Linguist
                    // format marks entries such as unfinished or obsolete ones.
                    QVERIFY2(type.isEmpty(), qPrintable(where + " is " + type));
                    QVERIFY2(!text.trimmed().isEmpty(), qPrintable(where + " has no translation"));
                    QVERIFY2(Placeholders(text) == Placeholders(source),
                             qPrintable(where + " -> " + text + ": the %n differ"));
                    QVERIFY2(Mnemonics(text) == Mnemonics(source),
                             qPrintable(where + " -> " + text + ": the & differ"));
                    ++messages;
                }
            }
            // A malformed file also ends the loop through atEnd(), so the error must be checked
            // here.
            QVERIFY2(!xml.hasError(), qPrintable(name + ": " + xml.errorString()));
            // A file that parses but holds 100 messages or fewer fails, so a truncated or nearly
            // empty file is caught.
            QVERIFY2(messages > 100, qPrintable(name));
        }
    }

    void theLocaleChoosesAndTheOptionOverrides() {
        // The test runner must set LANG to fr_FR.UTF-8; every expectation below depends on it.
        QCOMPARE(qgetenv("LANG"), QByteArray("fr_FR.UTF-8"));
        QCOMPARE(folia::ui::ReaderLocale().language(), QLocale::French);
        // The stored setting wins over the locale, and the option set next wins over the setting.
        folia::ReaderSettings::Instance().Set("Reader", "Language", "es");
        QCOMPARE(folia::ui::ReaderLocale().language(), QLocale::Spanish);
        folia::ui::SetLanguageOption(QStringLiteral("de"));
        QCOMPARE(folia::ui::ReaderLocale().language(), QLocale::German);
        // Both overrides are cleared so the locale decides again, which theWindowSpeaksFrench
        // relies on.
        folia::ui::SetLanguageOption(QString());
        folia::ReaderSettings::Instance().Set("Reader", "Language", "");
        QCOMPARE(folia::ui::ReaderLocale().language(), QLocale::French);
    }

    void theWindowSpeaksFrench() {
        QCOMPARE(folia::ui::InstallReaderLanguage(), QStringLiteral("fr_FR"));
        const QString pub = folia::gui::CopyFixture(QStringLiteral(FOLIA_GUI_FIXTURES "/pub"));
        folia::ui::ClientStart start;
        QVERIFY(start.OpenProject((pub + "/pub.ezp").toStdString()));
        folia::ui::frmClient* window = start.MainWindow();
        QVERIFY(WaitForPage(window->wbStandard(0), "/intro.htm"));
        QStringList menus;
        QStringList entries;
        // Collects the menu bar titles and one level of their entries; entries of deeper submenus
        // are not gathered.
        for (QAction* action : window->menuBar()->actions()) {
            menus << action->text();
            if (action->menu())
                for (QAction* entry : action->menu()->actions()) entries << entry->text();
        }
        // Titles keep their mnemonic ampersand, so they are compared as written in the
        // translation.
        QVERIFY2(menus.contains(QStringLiteral("&Fichier")), qPrintable(menus.join('|')));
        QVERIFY2(menus.contains(QStringLiteral("&Affichage")), qPrintable(menus.join('|')));
        QVERIFY2(menus.contains(QStringLiteral("&Aide")), qPrintable(menus.join('|')));
        for (const char* entry :
             {"&Ouvrir...", "Zoom &avant", "Pages &sombres", "&Raccourcis clavier"})
            QVERIFY2(entries.contains(QString::fromUtf8(entry)), entry);
        // Polls, since the position label is filled in after the page has loaded.
        QTRY_VERIFY2(window->Desktop()->PositionLabel()->text().contains(QStringLiteral(" sur ")),
                     qPrintable(window->Desktop()->PositionLabel()->text()));
        window->close();
    }
};

int main(int argc, char** argv) {
    // Both this call and the attribute below come before the QApplication is built; Qt reads
    // application attributes such as AA_ShareOpenGLContexts only if they are set before then.
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "translation_test.moc"
