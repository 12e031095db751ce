#pragma once
// Pages of a publication reach nothing but the publication: its folder and the reader's
// temporary folder, both served through the "ezpage" scheme. The engine's profile blocks every
// other request (files elsewhere, web addresses, web sockets) and keeps local pages from reading
// file or web addresses.

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace folia::ui {

// The real path of an absolute path (resolved as the kernel does) when it lies inside the current
// project's folder or its temporary folder; nothing otherwise (also for link loops).
std::optional<std::string> PublicationFileRealPath(const std::string& path);
bool IsPublicationFile(const std::string& path);

// True when a page may load the address: "ezpage" and file addresses of publication files, and
// data, blob and about addresses that lead nowhere. Web addresses and sockets are refused.
bool IsAllowedPageRequest(const QUrl& url);

// Refuses every request a page may not make (see IsAllowedPageRequest) and every web socket.
class PageRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

// Turns off local pages' access to file and web addresses and their opening of windows, and
// installs the guard (once).
void ConfineProfile(QWebEngineProfile* profile);

}  // namespace folia::ui
