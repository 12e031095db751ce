/*
 * Picks the locale for the window, taking first the command-line option kept in a function-local
 * static, then the folia.ini setting, then the system locale. InstallReaderLanguage installs the
 * reader's translator and, only when that one loads, Qt's own translator into the application.
 * SetLanguageOption therefore has to run before InstallReaderLanguage.
 */
#include "ui/language/reader_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "support/debug_log.h"
#include "support/reader_settings.h"

namespace folia::ui {

namespace {

QString& LanguageOption() {
    static QString option;
    return option;
}

}  // namespace

void SetLanguageOption(const QString& language) {
    LanguageOption() = language;
}

QLocale ReaderLocale() {
    QString chosen = LanguageOption();
    if (chosen.isEmpty())
        chosen = QString::fromStdString(ReaderSettings::Instance().Get("Reader", "Language", ""));
    // A value of only blanks counts as empty, and " fr " becomes "fr".
    return chosen.trimmed().isEmpty() ? QLocale::system() : QLocale(chosen.trimmed());
}

QString InstallReaderLanguage() {
    const QLocale locale = ReaderLocale();
    // The default locale is set even when no translation is found.
    QLocale::setDefault(locale);
    auto* own = new QTranslator(QCoreApplication::instance());
    // This looks for folia_ files for the locale's languages in the :/i18n resources.
    if (!own->load(locale, QStringLiteral("folia"), QStringLiteral("_"),
                   QStringLiteral(":/i18n"))) {
        delete own;
        DebugLog("No translation of the window for " + locale.name().toStdString() +
                 ": it stays in English");
        // Qt's own translation is not loaded in this case either.
        return QStringLiteral("en");
    }
    QCoreApplication::installTranslator(own);
    // Qt's own words (OK, Cancel, the file chooser) in the same language, where Debian has them.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
    // Returns the language that the loaded translation declares.
    return own->language();
}

}  // namespace folia::ui
