#pragma once
// Choosing a publication to open: the file chooser for project files, and the start window
// that offers the recent publications beside it when the reader has no project to open.

#include <QDialog>
#include <QListWidget>
#include <QString>
#include <string>
#include <vector>

namespace folia::ui {

// The file chooser for project files (*.ezp); "" when the reader cancels. It starts in the
// folder of `near` when given.
std::string AskForProjectFile(QWidget* parent, const std::string& near = {});

// The name a publication gives itself in its project file; the file's base name when the file
// cannot be read.
QString PublicationTitle(const std::string& projectFile);

class PublicationChooser : public QDialog {
    Q_OBJECT
  public:
    // `message` says why the reader asks (empty for none); `recent` lists project files, the
    // most recent first.
    PublicationChooser(const std::string& message, const std::vector<std::string>& recent,
                       QWidget* parent = nullptr);

    // The project file chosen, once the dialog was accepted.
    const std::string& Chosen() const { return chosen_; }
    QListWidget* RecentList() const { return list_; }
    // Accepts the dialog with this project file (what choosing a recent entry or a file does).
    void Choose(const std::string& projectFile);

  private:
    QListWidget* list_;
    std::string chosen_;
};

}  // namespace folia::ui
