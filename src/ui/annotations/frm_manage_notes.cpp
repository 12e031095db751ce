#include "ui/annotations/frm_manage_notes.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "annotations/usg_usr_sig.h"
#include "ui/annotations/annotation_text.h"
#include "ui/annotations/window_annotations.h"

namespace folia::ui {

frmManageNotes::frmManageNotes(WindowAnnotations& annotations, QWidget* parent)
    : QWidget(parent, Qt::Window),
      annotations_(annotations),
      list_(new QTreeWidget(this)),
      lost_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("frmManageNotes"));
    setWindowTitle(tr("Manage Notes"));
    list_->setObjectName(QStringLiteral("lstNotes"));
    list_->setAccessibleName(tr("Notes"));
    list_->setHeaderLabels({tr("Page"), tr("Date"), tr("Note")});
    list_->setRootIsDecorated(false);
    list_->header()->setStretchLastSection(true);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });

    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    add(QStringLiteral("cmdOpen"), tr("&Open page"), [this] { OpenSelected(); });
    add(QStringLiteral("cmdEdit"), tr("&Edit"), [this] { EditSelected(); });
    add(QStringLiteral("cmdDelete"), tr("&Delete"), [this] { DeleteSelected(); });
    AddExportButton(this, buttons, ExportFormatChoice::Notes);
    buttons->addStretch();
    add(QStringLiteral("cmdClose"), tr("&Close"), [this] { close(); });

    lost_->setObjectName(QStringLiteral("lstLost"));
    lost_->setAccessibleName(tr("Notes that lost their place"));
    lost_->setHeaderLabels({tr("Kind"), tr("Old page"), tr("Words")});
    lost_->setRootIsDecorated(false);
    lost_->header()->setStretchLastSection(true);
    auto* lostButtons = new QHBoxLayout;
    auto* attach = new QPushButton(tr("&Attach here"), this);
    attach->setObjectName(QStringLiteral("cmdAttach"));
    attach->setToolTip(tr("Select the words in the page, then place the chosen annotation there"));
    connect(attach, &QPushButton::clicked, this, [this] { AttachSelected(); });
    lostButtons->addWidget(attach);
    lostButtons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(tr("Notes that lost their place"), this));
    layout->addWidget(lost_);
    layout->addLayout(lostButtons);
    resize(620, 480);
}

void frmManageNotes::Refresh() {
    int32_t selected = SelectedNote();
    list_->clear();
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature) return;
    for (const usgNote& note : signature->Notes()) {
        const usgNoteEntry* entry = note.NoteEntries().item(1);
        auto* item = new QTreeWidgetItem(list_, {PageLabel(note.PageRef, note.PageRelRoot),
                                                 entry ? DateLabel(entry->EntryDate) : QString(),
                                                 entry ? FirstLine(entry->Text) : QString()});
        item->setData(0, Qt::UserRole, note.ID);
        if (note.ID == selected) list_->setCurrentItem(item);
    }
    for (int c = 0; c < 2; ++c) list_->resizeColumnToContents(c);

    lost_->clear();
    auto lost = [this](const char* kind, const QString& label, const usgAnchor& a) {
        if (!a.Orphaned) return;
        const QString page = a.Place.Title.empty()
                                 ? PageLabel(a.PageRef, a.PageRelRoot)
                                 : QString::fromStdString(a.Place.Title) + QStringLiteral(" (") +
                                       PageLabel(a.PageRef, a.PageRelRoot) + QStringLiteral(")");
        auto* item =
            new QTreeWidgetItem(lost_, {label, page, QString::fromStdString(a.Quote.Exact)});
        item->setData(0, Qt::UserRole, a.ID);
        item->setData(1, Qt::UserRole, QString::fromLatin1(kind));
    };
    for (const usgNote& n : signature->Notes()) lost("note", tr("Note"), n);
    for (const usgHighlight& h : signature->Highlights()) lost("highlight", tr("Highlight"), h);
    for (const usgBookmark& b : signature->Bookmarks()) lost("bookmark", tr("Bookmark"), b);
    for (int c = 0; c < 2; ++c) lost_->resizeColumnToContents(c);
}

bool frmManageNotes::AttachSelected() {
    QTreeWidgetItem* item = lost_->currentItem();
    if (!item) return false;
    const int32_t id = item->data(0, Qt::UserRole).toInt();
    const std::string kind = item->data(1, Qt::UserRole).toString().toStdString();
    if (!annotations_.AttachHere(kind, id)) {
        QMessageBox::information(this, windowTitle(),
                                 tr("Select the words in the page where it belongs, then choose "
                                    "Attach here. When it still stays, select a few more words: "
                                    "those selected cannot be told from others of the page."));
        return false;
    }
    Refresh();
    return true;
}

int32_t frmManageNotes::SelectedNote() const {
    QTreeWidgetItem* item = list_->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void frmManageNotes::OpenSelected() {
    usgUsrSig* signature = CurrentUserSignature();
    usgNote* note = signature ? signature->Notes().item(SelectedNote()) : nullptr;
    if (note) annotations_.ShowPage(note->PageRef, note->PageRelRoot);
}

void frmManageNotes::EditSelected() {
    int32_t id = SelectedNote();
    if (id == 0) return;
    QTreeWidgetItem* item = list_->currentItem();
    QRect row = list_->visualItemRect(item);
    annotations_.LaunchNote(id, list_->viewport()->mapToGlobal(row.bottomLeft()));
}

void frmManageNotes::DeleteSelected() {
    usgUsrSig* signature = CurrentUserSignature();
    int32_t id = SelectedNote();
    if (!signature || id == 0) return;
    if (QMessageBox::question(this, windowTitle(), tr("Delete the selected note?")) !=
        QMessageBox::Yes)
        return;
    signature->Notes().Remove(id);
    annotations_.RedrawPages();
    annotations_.Changed();
    Refresh();
}

}  // namespace folia::ui
