#pragma once
// The course runtime as the scripts of a course's pages see it: an object "dmr" offered through a
// web channel in the pane that shows the course. Its answers come back to the scripts' callbacks
// (dmr.GetProp("lang", function (lang) { ... })).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace folia {
class dmrClientRuntime;
}

namespace folia::ui {

class WebEnginePane;

class dmrPageBridge : public QObject {
    Q_OBJECT
  public:
    dmrPageBridge(dmrClientRuntime& runtime, WebEnginePane& pane);

    // Offers the bridge to the pages the pane shows: the web channel and the script that makes
    // window.dmr available (and sends the event "dmrready" to the document once it is).
    static void Install(dmrClientRuntime& runtime, WebEnginePane& pane);

    Q_INVOKABLE QString GetProp(const QString& name) const;
    Q_INVOKABLE QString DMRgetParam(const QString& name) const;
    Q_INVOKABLE void HighlightTerms(const QString& terms);
    Q_INVOKABLE int rs_Length() const;
    Q_INVOKABLE QString rs_Item(int i) const;
    Q_INVOKABLE QString rs_pubdata(int i) const;
    Q_INVOKABLE QString rs_CritData(int i) const;
    Q_INVOKABLE int res_length() const;
    Q_INVOKABLE QString res_textData(int i) const;
    Q_INVOKABLE QString res_urlData(int i) const;
    Q_INVOKABLE QString res_resIDData(int i) const;
    // A text field of the page changed (committed: the field lost the focus or Enter was
    // pressed). Answers of the progress page are stored at once when committed, else a moment
    // after the typing pauses.
    Q_INVOKABLE void AnswerTyped(const QString& id, const QString& value, bool committed);

  private:
    // True while the pane shows one of the publication's own pages.
    bool ServesPage() const;

    dmrClientRuntime& runtime_;
    QPointer<WebEnginePane> pane_;
    QTimer storeAnswers_;
};

// Marks the whole-word occurrences of term (ignoring case) in the text of the shown page with
// spans of the class; returns how many were marked.
int MarkCourseTerm(WebEnginePane& pane, const std::string& term, const std::string& className);

}  // namespace folia::ui
