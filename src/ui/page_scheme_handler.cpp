/*
 * Serves the publication's files to the web engine under a custom URL scheme.
 * RegisterEngineSchemes declares the scheme once, before the application starts.
 * InstallPageSchemeHandler attaches one handler to the default profile. Each request resolves its
 * path to a real path inside the publication, opens that path by descriptor and replies with the
 * file and its MIME type. Refusals, missing files and any thrown exception become a failed job.
 */
#include "ui/page_scheme_handler.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <unistd.h>

#include "support/debug_log.h"
#include "support/publication_path.h"
#include "ui/confinement/closed_channels.h"
#include "ui/confinement/page_confinement.h"

namespace folia::ui {

namespace {

bool IsFormatPage(const QString& path) {
    // The comparison ignores case, so "PAGE.EZH" counts as a format page.
    QString suffix = path.section('.', -1).toLower();
    return suffix == QLatin1String("ezt") || suffix == QLatin1String("ezh");
}

}  // namespace

void RegisterEngineSchemes() {
    static bool done = false;
    // Later calls do nothing, so the switches and the scheme are registered only once.
    if (done) return;
    done = true;
    AddEngineSwitches();
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void InstallPageSchemeHandler() {
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    // A second call keeps the handler already installed.
    if (profile->urlSchemeHandler(kPageScheme)) return;
    // The handler is parented to the profile, so it is deleted with the profile.
    profile->installUrlSchemeHandler(kPageScheme, new PageSchemeHandler(profile));
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    try {
        Serve(job);
    } catch (...) {
        // Nothing a page asks for may end the reader.
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
    }
}

void PageSchemeHandler::Serve(QWebEngineUrlRequestJob* job) {
    const QString path = job->requestUrl().path(QUrl::FullyDecoded);
    // The path is resolved once; the file opened is the one at that real path, reached without
    // following any link, so that what was checked is what is read.
    const auto real = PublicationFileRealPath(path.toStdString());
    if (!real) {
        // Only the first 300 characters of the requested path are logged.
        DebugLog("Refused a page's request for " + path.left(300).toStdString() +
                 ", which lies outside the publication");
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // A negative descriptor means the open failed, and the request is answered as not found.
    const int fd = OpenRealFileForReading(*real);
    if (fd < 0) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The file is parented to the job, so it is freed with the job, and AutoCloseHandle hands the
    // descriptor over to it.
    auto* file = new QFile(job);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString shown = QString::fromStdString(*real);
    // Format pages are always sent as HTML. Other files get their type from the file extension
    // alone, without looking at their content.
    QByteArray mime = IsFormatPage(shown)
                          ? QByteArrayLiteral("text/html")
                          : QMimeDatabase()
                                .mimeTypeForFile(shown, QMimeDatabase::MatchExtension)
                                .name()
                                .toLatin1();
    job->reply(mime, file);
}

}  // namespace folia::ui
