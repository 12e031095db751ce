#pragma once
// Helpers of the window tests: message boxes answered and recorded, waits on the engine, clicks
// on page elements.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <string>

namespace folia::ui {
class WebEnginePane;
}

namespace folia::gui {

// Answers every modal message box with its default button and records "title|text".
class MessageCatcher : public QObject {
    Q_OBJECT
  public:
    MessageCatcher();
    QStringList messages;

  private:
    QTimer timer_;
};

// Records what QDesktopServices would open for web, e-mail and file addresses.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    UrlRecorder();
    ~UrlRecorder() override;
    QList<QUrl> opened;

  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Runs pending events until the pane's address ends with suffix and its page has loaded.
bool WaitForPage(ui::WebEnginePane* pane, const QString& suffix, int timeoutMs = 30000);
// Clicks the element with that id with the mouse, as a reader would.
bool ClickElement(ui::WebEnginePane* pane, const QString& id);
// Runs a script and returns its result as text.
QString Evaluate(ui::WebEnginePane* pane, const QString& script);
// Lets events run for the given time.
void Pause(int ms);
// A fresh copy of a fixture folder in the system temporary folder; returns its path.
QString CopyFixture(const QString& source);
// A fresh copy of the demo publication without its splash screen (the splash has its own test);
// returns its folder.
QString CopyDemo();
// The "Showing results ..." line of the results page shown in the pane.
QString ResultsLine(ui::WebEnginePane* pane);
// Submits the demo's database search form shown in the pane with its Search button, as a
// reader would.
bool SubmitSearchForm(ui::WebEnginePane* pane);
// Saves a picture of the widget as PNG when FOLIA_SCREENSHOT_DIR is set.
void SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace folia::gui
