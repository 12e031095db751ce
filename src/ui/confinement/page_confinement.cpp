#include "ui/confinement/page_confinement.h"

#include <QDir>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/publication_path.h"
#include "ui/page_scheme_handler.h"

namespace folia::ui {

bool IsPublicationFile(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    std::string clean = QDir::cleanPath(QString::fromStdString(path)).toStdString();
    const ProjectSettings& project = CurrentProject();
    for (const std::string* root : {&project.RootFolder, &project.TempFolder}) {
        if (!root->empty() && (*root)[0] == '/' && IsInsideFolder(*root, clean)) return true;
    }
    return false;
}

bool IsAllowedPageRequest(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(kPageScheme))
        return IsPublicationFile(url.path(QUrl::FullyDecoded).toStdString());
    if (scheme == QLatin1String("file"))
        return url.host().isEmpty() && IsPublicationFile(url.toLocalFile().toStdString());
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
           scheme == QLatin1String("about");
}

void PageRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeWebSocket &&
        IsAllowedPageRequest(url))
        return;
    info.block(true);
    DebugLog("Blocked a page's request for " + url.toString().left(300).toStdString());
}

void ConfineProfile(QWebEngineProfile* profile) {
    if (profile->property("foliaConfined").toBool()) return;
    profile->setProperty("foliaConfined", true);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    profile->setUrlRequestInterceptor(new PageRequestGuard(profile));
}

}  // namespace folia::ui
