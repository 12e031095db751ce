#pragma once
// Generated pages keep the format's own file extensions (".ezt"), which the engine would show as
// plain text from a file address. Such files are shown through the "ezpage" scheme: a local path
// under it is served from disk, as HTML for the format's page extensions and by file extension
// otherwise, so that relative links and pictures of the page resolve as they do for files.

#include <QWebEngineUrlSchemeHandler>
#include <string>

namespace folia::ui {

inline constexpr const char* kPageScheme = "ezpage";

// Registers the scheme with the engine; call before the application object exists.
void RegisterEngineSchemes();
// Installs the handler on the engine's default profile (once).
void InstallPageSchemeHandler();
// True for local files the engine does not show as a page from a file address.
bool NeedsPageScheme(const std::string& path);

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace folia::ui
