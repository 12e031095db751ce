#pragma once
// View > High Contrast Pages: every page drawn in forced colours (white text on black, links
// yellow and underlined, search hits and highlights on bright grounds, a wide focus ring) with
// the publisher's layout kept: only colours, background pictures and shadows change. On the
// screen only, like Dark Pages; the choice is kept in folia.ini ([Reader] HighContrastPages).

#include <QObject>

class QAction;
class QMenu;

namespace folia::ui {

class frmClient;
class WebEnginePane;

// The style sheet the pages get (exposed for the tests).
extern const char* const kHighContrastStyle;

class HighContrastPages : public QObject {
    Q_OBJECT
  public:
    // Puts its entry into the View menu, after Dark Pages when that is there.
    HighContrastPages(frmClient& window, QMenu& view);

    void SetOn(bool on);
    bool On() const { return on_; }
    QAction* Action() const { return action_; }

  private:
    // Keeps the pane's page script in step with the choice and applies it to the page shown.
    void Apply(WebEnginePane* pane, bool now);

    frmClient& window_;
    QAction* action_;
    bool on_ = false;
};

}  // namespace folia::ui
