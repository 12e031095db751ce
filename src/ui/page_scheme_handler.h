#pragma once
// Every local page is shown through the "ezpage" scheme ("ezpage://publication/folder/page.htm"):
// a path under it is served from disk when it lies inside the publication or the reader's temporary
// folder (and refused otherwise), as HTML for the format's page extensions (".ezt", ".ezh") and by
// file extension otherwise, so that relative links, style sheets and pictures resolve as they do
// for files.

#include <QWebEngineUrlSchemeHandler>

namespace folia::ui {

inline constexpr const char* kPageScheme = "ezpage";
// Every page address has this one host, so that all pages are of one origin: the engine then
// keeps one page process for the pane from page to page instead of starting one per page.
inline constexpr const char* kPageHost = "publication";

// Registers the scheme with the engine; call before the application object exists.
void RegisterEngineSchemes();
// Installs the handler on the engine's default profile (once).
void InstallPageSchemeHandler();

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    void Serve(QWebEngineUrlRequestJob* job);
};

}  // namespace folia::ui
