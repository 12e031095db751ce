#include "ui/confinement/page_confinement.h"

#include <QVariant>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/publication_path.h"
#include "ui/confinement/closed_channels.h"
#include "ui/page_scheme_handler.h"

namespace folia::ui {

std::optional<std::string> PublicationFileRealPath(const std::string& path) {
    const ProjectSettings& project = CurrentProject();
    return RealPathInside(path, {project.RootFolder, project.TempFolder});
}

bool IsPublicationFile(const std::string& path) {
    return PublicationFileRealPath(path).has_value();
}

bool IsAllowedPageRequest(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(kPageScheme))
        return IsPublicationFile(url.path(QUrl::FullyDecoded).toStdString());
    if (scheme == QLatin1String("file")) {
        // The engine opens file addresses itself, so only a path that is already its own real
        // path passes: no link and no "." or ".." that the engine might read otherwise.
        if (!url.host().isEmpty()) return false;
        const std::string path = url.toLocalFile().toStdString();
        const auto real = PublicationFileRealPath(path);
        return real && *real == path;
    }
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
           scheme == QLatin1String("about");
}

void PageRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    bool allowed = false;
    try {
        allowed = info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeWebSocket &&
                  IsAllowedPageRequest(info.requestUrl());
    } catch (...) {
        // Nothing a page asks for may end the reader: a request that cannot be judged is refused.
    }
    if (allowed) return;
    info.block(true);
    DebugLog("Blocked a page's request for " +
             info.requestUrl().toString().left(300).toStdString());
}

void ConfineProfile(QWebEngineProfile* profile) {
    if (profile->property("foliaConfined").toBool()) return;
    profile->setProperty("foliaConfined", true);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    profile->setUrlRequestInterceptor(new PageRequestGuard(profile));
    CloseUnguardedChannels(profile);
}

}  // namespace folia::ui
