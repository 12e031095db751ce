#pragma once
// View > Read Aloud: the desktop's speech engine reads the selection, else the page shown from
// its top, and then goes on with the next pages in reading order until the end of the spine or
// Stop. The entries, and the speech engine, exist only when Qt Speech finds an engine.

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QTextToSpeech;

namespace folia::ui {

class frmClient;

class ReadAloud : public QObject {
    Q_OBJECT
  public:
    // Puts the Read Aloud menu into the View menu when a speech engine is there.
    ReadAloud(frmClient& window, QMenu& view);

    bool Available() const { return speech_ != nullptr; }
    // Reads the selection of the default pane, else its page and the pages after it.
    void Read();
    void Stop();
    bool Reading() const { return reading_; }
    // The text last handed to the speech engine.
    const QString& LastText() const { return lastText_; }
    // The speech rate, from -1 (slowest) to 1 (fastest).
    void SetRate(double rate);

  private:
    void SpeakShownPage();
    void OnFinished();
    void OnPageCompleted(int index);
    // Shows a page after the one shown in reading order; false at the end.
    bool TurnPage();

    frmClient& window_;
    QTextToSpeech* speech_ = nullptr;
    QString lastText_;
    bool reading_ = false;
    // Reading a page (not a selection): the next page follows.
    bool wholePages_ = false;
    bool awaitingPage_ = false;
};

}  // namespace folia::ui
