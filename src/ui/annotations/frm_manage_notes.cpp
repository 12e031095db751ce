#include "ui/annotations/frm_manage_notes.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>

#include "annotations/usg_usr_sig.h"
#include "ui/annotations/annotation_text.h"
#include "ui/annotations/window_annotations.h"

namespace folia::ui {

frmManageNotes::frmManageNotes(WindowAnnotations& annotations, QWidget* parent)
    : QWidget(parent, Qt::Window), annotations_(annotations), list_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("frmManageNotes"));
    setWindowTitle(tr("Manage Notes"));
    list_->setObjectName(QStringLiteral("lstNotes"));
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(620, 360);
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
