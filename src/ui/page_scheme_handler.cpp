#include "ui/page_scheme_handler.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "support/debug_log.h"
#include "ui/confinement/page_confinement.h"

namespace folia::ui {

namespace {

bool IsFormatPage(const QString& path) {
    QString suffix = path.section('.', -1).toLower();
    return suffix == QLatin1String("ezt") || suffix == QLatin1String("ezh");
}

}  // namespace

void RegisterEngineSchemes() {
    static bool done = false;
    if (done) return;
    done = true;
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void InstallPageSchemeHandler() {
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    if (profile->urlSchemeHandler(kPageScheme)) return;
    profile->installUrlSchemeHandler(kPageScheme, new PageSchemeHandler(profile));
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    QString path = job->requestUrl().path(QUrl::FullyDecoded);
    if (!IsPublicationFile(path.toStdString())) {
        DebugLog("Refused a page's request for " + path.toStdString() +
                 ", which lies outside the publication");
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto* file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray mime = IsFormatPage(path) ? QByteArrayLiteral("text/html")
                                         : QMimeDatabase()
                                               .mimeTypeForFile(path, QMimeDatabase::MatchExtension)
                                               .name()
                                               .toLatin1();
    job->reply(mime, file);
}

}  // namespace folia::ui
