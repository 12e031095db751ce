/*
 * A top-level window with three lists drawn from the current user's signature: the notes, the
 * highlights that still have their place, and annotations of any kind that lost their place. Each
 * row keeps its annotation's ID in Qt::UserRole of column 0, and lost rows also keep their kind in
 * column 1. Commands read these back and act through annotations_. Deleting a note or removing a
 * highlight redraws the pages, reports the change and rebuilds all three lists with Refresh, which
 * keeps the chosen note and highlight chosen.
 */
#include "ui/annotations/frm_manage_notes.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

#include "annotations/usg_usr_sig.h"
#include "ui/annotations/annotation_text.h"
#include "ui/annotations/window_annotations.h"

namespace folia::ui {

namespace {

// A page as the reader knows it: its title, the file only when the title is not known.
QString ShownPage(const usgAnchor& a) {
    // The title when it is known, else the file path from PageLabel.
    return a.Place.Title.empty() ? PageLabel(a.PageRef, a.PageRelRoot)
                                 : QString::fromStdString(a.Place.Title);
}

}  // namespace

frmManageNotes::frmManageNotes(WindowAnnotations& annotations, QWidget* parent)
    : QWidget(parent, Qt::Window),
      annotations_(annotations),
      list_(new QTreeWidget(this)),
      highlights_(new QTreeWidget(this)),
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

    highlights_->setObjectName(QStringLiteral("lstHighlights"));
    highlights_->setHeaderLabels({tr("Page"), tr("Words")});
    highlights_->setRootIsDecorated(false);
    highlights_->header()->setStretchLastSection(true);
    connect(highlights_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenHighlight(); });
    auto* highlightButtons = new QHBoxLayout;
    auto addTo = [&](QHBoxLayout* row, const QString& name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
    };
    addTo(highlightButtons, QStringLiteral("cmdOpenHighlight"), tr("O&pen page"),
          [this] { OpenHighlight(); });
    addTo(highlightButtons, QStringLiteral("cmdRemoveHighlight"), tr("&Remove highlight"),
          [this] { RemoveSelectedHighlight(); });
    highlightButtons->addStretch();
    // The same commands on the rows, from the context menu (or the menu key).
    for (QTreeWidget* tree : {list_, highlights_}) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // The tree is captured, so one handler serves both lists; the list of lost annotations
        // gets no context menu.
        connect(tree, &QTreeWidget::customContextMenuRequested, this,
                [this, tree](const QPoint& at) { ShowContextMenu(tree, at); });
    }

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
    layout->addWidget(new QLabel(tr("Highlights"), this));
    layout->addWidget(highlights_);
    layout->addLayout(highlightButtons);
    layout->addWidget(new QLabel(tr("Notes that lost their place"), this));
    layout->addWidget(lost_);
    layout->addLayout(lostButtons);
    resize(640, 620);
}

void frmManageNotes::Refresh() {
    // The chosen note's ID is read before clear and matched again as the rows are rebuilt.
    int32_t selected = SelectedNote();
    list_->clear();
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature) return;
    for (const usgNote& note : signature->Notes()) {
        // Entry 1 is preferred for the date and first line; failing that the first entry listed is
        // used, and a note with no entries shows only its page.
        const usgNoteEntry* entry = note.NoteEntries().item(1);
        if (!entry && note.NoteEntries().Count() > 0) entry = &*note.NoteEntries().begin();
        auto* item = new QTreeWidgetItem(
            list_, {ShownPage(note), entry ? DateLabel(entry->EntryDate) : QString(),
                    entry ? FirstLine(entry->Text) : QString()});
        item->setData(0, Qt::UserRole, note.ID);
        if (note.ID == selected) list_->setCurrentItem(item);
    }
    // The Page and Date columns fit their text; the Note column stretches.
    for (int c = 0; c < 2; ++c) list_->resizeColumnToContents(c);

    const int32_t highlight = SelectedHighlight();
    highlights_->clear();
    for (const usgHighlight& h : signature->Highlights()) {
        if (h.Orphaned) continue;  // listed below with the others that lost their place
        auto* item =
            new QTreeWidgetItem(highlights_, {ShownPage(h), QString::fromStdString(h.Quote.Exact)});
        // The tooltip gives the file path even when the column shows the title.
        item->setToolTip(0, PageLabel(h.PageRef, h.PageRelRoot));
        item->setData(0, Qt::UserRole, h.ID);
        if (h.ID == highlight) highlights_->setCurrentItem(item);
    }
    highlights_->resizeColumnToContents(0);

    lost_->clear();
    // Only orphaned anchors are listed. The page reads as the title with the path in brackets,
    // such as Chapter 2 (sub\c2.htm), or as the path alone.
    auto lost = [this](const char* kind, const QString& label, const usgAnchor& a) {
        if (!a.Orphaned) return;
        const QString page = a.Place.Title.empty()
                                 ? PageLabel(a.PageRef, a.PageRelRoot)
                                 : QString::fromStdString(a.Place.Title) + QStringLiteral(" (") +
                                       PageLabel(a.PageRef, a.PageRelRoot) + QStringLiteral(")");
        auto* item =
            new QTreeWidgetItem(lost_, {label, page, QString::fromStdString(a.Quote.Exact)});
        item->setData(0, Qt::UserRole, a.ID);
        // The kind is stored as an untranslated key beside the translated label, and this key is
        // what AttachHere receives.
        item->setData(1, Qt::UserRole, QString::fromLatin1(kind));
    };
    // Notes, then highlights, then bookmarks; the kind stored with each row says which list its ID
    // belongs to.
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
    // When attaching fails, the row stays, the lists are not rebuilt, and the reader is told how
    // to try again.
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

int32_t frmManageNotes::SelectedHighlight() const {
    QTreeWidgetItem* item = highlights_->currentItem();
    // 0 when no highlight row is chosen, which RemoveSelectedHighlight treats as none.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void frmManageNotes::OpenHighlight() {
    usgUsrSig* signature = CurrentUserSignature();
    // The page opens only when the chosen ID is found among the highlights.
    usgHighlight* h = signature ? signature->Highlights().item(SelectedHighlight()) : nullptr;
    if (h) annotations_.ShowPage(h->PageRef, h->PageRelRoot);
}

void frmManageNotes::RemoveSelectedHighlight() {
    usgUsrSig* signature = CurrentUserSignature();
    const int32_t id = SelectedHighlight();
    if (!signature || id == 0) return;
    // A highlight is removed at once, without the question a note gets.
    signature->Highlights().Remove(id);
    annotations_.RedrawPages();
    annotations_.Changed();
    Refresh();
}

void frmManageNotes::ShowContextMenu(QTreeWidget* tree, const QPoint& at) {
    // The row under the pointer becomes current first, so the menu's commands act on it; a click
    // off every row gives no menu.
    QTreeWidgetItem* item = tree->itemAt(at);
    if (!item) return;
    tree->setCurrentItem(item);
    QMenu menu(this);
    if (tree == list_) {
        menu.addAction(tr("&Open page"), this, [this] { OpenSelected(); });
        menu.addAction(tr("&Edit"), this, [this] { EditSelected(); });
        menu.addAction(tr("&Delete"), this, [this] { DeleteSelected(); });
    } else {
        menu.addAction(tr("&Open page"), this, [this] { OpenHighlight(); });
        menu.addAction(tr("&Remove highlight"), this, [this] { RemoveSelectedHighlight(); });
    }
    // The point is in viewport coordinates; exec blocks until the menu closes.
    menu.exec(tree->viewport()->mapToGlobal(at));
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
    // The note editor opens at the bottom-left corner of the chosen row, in screen coordinates.
    QRect row = list_->visualItemRect(item);
    annotations_.LaunchNote(id, list_->viewport()->mapToGlobal(row.bottomLeft()));
}

void frmManageNotes::DeleteSelected() {
    usgUsrSig* signature = CurrentUserSignature();
    int32_t id = SelectedNote();
    if (!signature || id == 0) return;
    // Anything but Yes leaves the note in place.
    if (QMessageBox::question(this, windowTitle(), tr("Delete the selected note?")) !=
        QMessageBox::Yes)
        return;
    signature->Notes().Remove(id);
    // The pages are redrawn, the change is reported and the lists are rebuilt, in the same order
    // as for a removed highlight.
    annotations_.RedrawPages();
    annotations_.Changed();
    Refresh();
}

}  // namespace folia::ui
