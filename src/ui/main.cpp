// folia: the reader window. The command line is one project file path (or the folder of one),
// "-upgrade", or nothing (the go-file decides); --help and --version answer without opening a
// window.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "pgsql/pg_engine.h"
#include "plugins/page_list_client.h"
#include "runtime/dmr_language.h"
#include "startup/startup_decision.h"
#include "support/color_scheme.h"
#include "ui/accessibility/accessible_names.h"
#include "ui/client_start.h"
#include "ui/language/reader_language.h"
#include "ui/page_scheme_handler.h"

int main(int argc, char** argv) {
    // The flag counts only as the sole argument; next to other arguments it goes on like any other
    // argument.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "Usage: folia [PROJECT.ezp | FOLDER | -upgrade]\n"
            "Opens an offline publication in the reader window.\n\n"
            "  PROJECT.ezp  the project file to open (the whole command line is the path)\n"
            "  FOLDER       the folder of a publication: its project file is opened (the\n"
            "               reader is asked when it holds several)\n"
            "  -upgrade     start as without a command line\n"
            "  (nothing)    open the project named by the go-file clientgo.ezg\n"
            "  --help       show this text\n"
            "  --version    show the reader's version\n"
            "  --course-language=LANG  english, french or spanish: the language of a course\n"
            "               (otherwise [Course] Language in folia.ini, else the course's folder\n"
            "               name: lrn English, frq French, any other Spanish)\n"
            "  --color-scheme=auto|light|dark  the colours of the window's own controls\n"
            "               (otherwise [Reader] ColorScheme in folia.ini, else the desktop's)\n"
            "  --language=LANG  the language of the window: en, fr, es or de (otherwise\n"
            "               [Reader] Language in folia.ini, else the desktop's locale)\n\n"
            "FOLIA_HOME=DIR keeps the reader's own files (go-file, user signature, temporary\n"
            "files, debug log) under DIR.\n");
        return 0;
    }
    // Like --help, this is answered only when it is the sole argument, before any engine or Qt
    // setup.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("folia %s\n", FOLIA_VERSION);
        return 0;
    }
    folia::pgsql::RegisterPgsqlEngine();
    folia::plugins::RegisterPageListComponents();
    // --course-language=LANG chooses the language of a course publication.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        // Each prefix's length is its offset: "--course-language=" is 18 characters, so argv[i] +
        // 18 is the value, and likewise 15 and 11 below.
        if (std::strncmp(argv[i], "--course-language=", 18) == 0) {
            folia::SetCourseLanguageOption(argv[i] + 18);
        } else if (std::strncmp(argv[i], "--color-scheme=", 15) == 0) {
            if (!folia::ParseColorSchemeChoice(argv[i] + 15)) {
                std::fprintf(stderr, "folia: --color-scheme is auto, light or dark, not \"%s\"\n",
                             argv[i] + 15);
                // A bad scheme value ends with exit code 2 before any window opens.
                return 2;
            }
            folia::SetColorSchemeOption(argv[i] + 15);
        } else if (std::strncmp(argv[i], "--language=", 11) == 0) {
            folia::ui::SetLanguageOption(QString::fromLocal8Bit(argv[i] + 11));
        } else {
            // argv is compacted in place, keeping the other arguments in their order: "folia
            // --language=fr book.ezp" leaves argv holding folia and book.ezp, with argc 2.
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // The project path is taken before Qt removes the arguments it knows.
    std::string commandLine = folia::CommandLineFromArgs(argc, argv);
    // The page scheme and the shared OpenGL contexts have to be set up before the QApplication
    // exists, as Qt WebEngine requires.
    folia::ui::RegisterEngineSchemes();
    folia::ui::EnablePageAccessibility();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // argc is passed by reference, so Qt may remove from argv the arguments it knows.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Folia Reader"));
    QApplication::setApplicationVersion(QStringLiteral(FOLIA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(FOLIA_APP_ID));
    // This comes after the QApplication exists, because the translators are parented to it and
    // installed into it.
    folia::ui::InstallReaderLanguage();
    folia::ui::ClientStart start;
    // The process's exit code is whatever Run returns.
    return start.Run(commandLine);
}
