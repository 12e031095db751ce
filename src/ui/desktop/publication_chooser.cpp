/*
 * Lets the reader pick a publication to open, either from a file dialog limited to project files
 * or from a start dialog that lists recent publications by title. Each list item keeps its project
 * file path under Qt::UserRole. Activating an enabled item, pressing Open on the current item, or
 * picking a file with Open File all go through Choose, which records the path and accepts the
 * dialog, so Chosen has a value only after the dialog was accepted. Entries whose file is missing
 * are listed but disabled, and every path to Choose from the list checks that flag.
 */
#include "ui/desktop/publication_chooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"
#include "ui/plain_text.h"

namespace folia::ui {

std::string AskForProjectFile(QWidget* parent, const std::string& near) {
    // With no hint the dialog opens in the home folder; otherwise it opens in the folder holding
    // the hinted file, e.g. "/books/a/course.ezp" gives "/books/a".
    QString folder =
        near.empty() ? QDir::homePath() : QFileInfo(QString::fromStdString(near)).absolutePath();
    QString file = QFileDialog::getOpenFileName(parent, QObject::tr("Open Publication"), folder,
                                                QObject::tr("Publications (*.ezp *.EZP)"));
    // A cancelled dialog returns an empty QString, which becomes the empty string the caller tests
    // for.
    return file.toStdString();
}

QString PublicationTitle(const std::string& projectFile) {
    try {
        // The project file is read only for its declared name, and a name made only of blanks
        // counts as none.
        const std::string name = TrimBlanks(ReadProjectFile(projectFile, {}).Name);
        if (!name.empty()) return QString::fromStdString(name);
    } catch (const Error&) {
        // Listed by its file name: opening it says what is wrong.
    }
    // completeBaseName drops only the last suffix, so "intro.v2.ezp" is listed as "intro.v2".
    return QFileInfo(QString::fromStdString(projectFile)).completeBaseName();
}

PublicationChooser::PublicationChooser(const std::string& message,
                                       const std::vector<std::string>& recent, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("PublicationChooser"));
    setWindowTitle(tr("Open Publication"));
    auto* layout = new QVBoxLayout(this);
    if (!message.empty()) {
        auto* why = new QLabel(QString::fromStdString(message), this);
        MakePlain(why);
        why->setWordWrap(true);
        layout->addWidget(why);
    }
    auto* caption = new QLabel(
        recent.empty() ? tr("No publication was opened yet.") : tr("Recent publications:"), this);
    layout->addWidget(caption);
    list_->setObjectName(QStringLiteral("lstRecent"));
    list_->setAccessibleName(tr("Recent publications"));
    for (const std::string& file : recent) {
        QFileInfo info(QString::fromStdString(file));
        // The list shows titles, while the path goes in UserRole for Choose to read back.
        auto* item = new QListWidgetItem(PublicationTitle(file), list_);
        item->setData(Qt::UserRole, QString::fromStdString(file));
        item->setToolTip(PlainToolTip(info.absolutePath()));
        // A publication that is gone is listed but cannot be chosen.
        if (!FileExists(file)) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    list_->setVisible(!recent.empty());
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (item && (item->flags() & Qt::ItemIsEnabled)) {
            Choose(item->data(Qt::UserRole).toString().toStdString());
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* browse = buttons->addButton(tr("&Open File..."), QDialogButtonBox::ActionRole);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    QPushButton* open = buttons->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("cmdOpen"));
    // Stays disabled until a selectable row becomes current; the preselection loop below sends
    // currentItemChanged and enables it.
    open->setEnabled(false);
    connect(list_, &QListWidget::currentItemChanged, this, [open](QListWidgetItem* item) {
        open->setEnabled(item && (item->flags() & Qt::ItemIsEnabled));
    });
    connect(open, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = list_->currentItem()) {
            Choose(item->data(Qt::UserRole).toString().toStdString());
        }
    });
    connect(browse, &QPushButton::clicked, this, [this, recent] {
        // The file dialog starts beside the most recent publication, or in the home folder when
        // the list is empty.
        std::string file = AskForProjectFile(this, recent.empty() ? std::string() : recent[0]);
        if (!file.empty()) Choose(file);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The newest publication that is still there is chosen to begin with.
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->flags() & Qt::ItemIsEnabled) {
            list_->setCurrentRow(i);
            break;
        }
    }
    layout->addWidget(buttons);
    // A shorter dialog when only the caption and the buttons are shown.
    resize(560, recent.empty() ? 160 : 360);
}

void PublicationChooser::Choose(const std::string& projectFile) {
    // Stored before accept, so Chosen already holds the file when the dialog's event loop returns.
    chosen_ = projectFile;
    accept();
}

}  // namespace folia::ui
