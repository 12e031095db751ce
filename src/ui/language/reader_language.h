#pragma once
// The language of the window's own text: the desktop's locale chooses, `[Reader] Language` in
// folia.ini or `--language=` on the command line overrides. The translations are built into the
// program; a language without one leaves the window in English.

#include <QLocale>
#include <QString>

namespace folia::ui {

// Remembers the --language= choice ("fr", "es_ES", "en", ...) for InstallReaderLanguage.
void SetLanguageOption(const QString& language);

// The locale whose language the window speaks: the option, else the setting, else the system's.
QLocale ReaderLocale();

// Loads the window's translation and Qt's own (standard buttons and dialogs) for that locale
// into the application; returns the language code taken ("en" when the window stays English).
QString InstallReaderLanguage();

}  // namespace folia::ui
