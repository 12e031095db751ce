/*
 * A top-level window that lists the user's bookmark groups as bold rows with their bookmarks under
 * them, followed by the ungrouped bookmarks at the top level. Each row stores its kind and ID in
 * item roles. Selected reads that pair back, and every command acts on CurrentUserSignature
 * through it. Commands change the signature and then call annotations_.Changed; only
 * DeleteSelected also rebuilds the tree itself. Refresh rebuilds the tree from the signature and
 * keeps the chosen row chosen.
 */
#include "ui/annotations/frm_bookmarks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "annotations/usg_usr_sig.h"
#include "ui/annotations/annotation_text.h"
#include "ui/annotations/window_annotations.h"

namespace folia::ui {

namespace {
// Roles on column 0 of each row: the kind (Bookmark or Group) and its ID in the signature.
constexpr int kKindRole = Qt::UserRole;
constexpr int kIDRole = Qt::UserRole + 1;
}  // namespace

frmBookmarks::frmBookmarks(WindowAnnotations& annotations, QWidget* parent)
    : QWidget(parent, Qt::Window), annotations_(annotations), tree_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("frmBookmarks"));
    setWindowTitle(tr("Bookmarks"));
    tree_->setObjectName(QStringLiteral("tvBookmarks"));
    tree_->setAccessibleName(tr("Bookmarks"));
    tree_->setHeaderLabels({tr("Bookmark"), tr("Page"), tr("Date")});
    tree_->header()->setStretchLastSection(true);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });

    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add(QStringLiteral("cmdOpen"), tr("&Open"), [this] { OpenSelected(); });
    add(QStringLiteral("cmdRename"), tr("&Rename..."), [this] { AskRename(); });
    add(QStringLiteral("cmdGroup"), tr("&Group..."), [this] { AskGroup(); });
    add(QStringLiteral("cmdDelete"), tr("&Delete"), [this] { DeleteSelected(); });
    // The Export button sits among the list's own buttons, before the stretch that pushes Close to
    // the right.
    AddExportButton(this, buttons, ExportFormatChoice::Bookmarks);
    buttons->addStretch();
    add(QStringLiteral("cmdClose"), tr("&Close"), [this] { close(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addLayout(buttons);
    resize(620, 400);
}

void frmBookmarks::Refresh() {
    // The chosen kind and ID are read before clear so the same row can be chosen again once the
    // tree is rebuilt.
    auto [kind, id] = Selected();
    tree_->clear();
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature) return;
    // A row that matches the old kind and ID becomes current again; a group and a bookmark with
    // the same ID are told apart by kind.
    auto mark = [&](QTreeWidgetItem* item, int k, int32_t i) {
        item->setData(0, kKindRole, k);
        item->setData(0, kIDRole, i);
        if (k == kind && i == id) tree_->setCurrentItem(item);
    };
    // Groups in their order, then the bookmarks of each in theirs; ungrouped ones at the end.
    std::vector<const usgBookmarkGroup*> groups;
    for (const usgBookmarkGroup& g : signature->BookmarkGroups()) groups.push_back(&g);
    // stable_sort keeps the stored order among entries with equal OrderIndex.
    std::stable_sort(groups.begin(), groups.end(),
                     [](auto* a, auto* b) { return a->OrderIndex < b->OrderIndex; });
    std::vector<const usgBookmark*> bookmarks;
    for (const usgBookmark& b : signature->Bookmarks()) bookmarks.push_back(&b);
    std::stable_sort(bookmarks.begin(), bookmarks.end(),
                     [](auto* a, auto* b) { return a->OrderIndex < b->OrderIndex; });
    std::map<int32_t, QTreeWidgetItem*> groupItems;
    for (const usgBookmarkGroup* g : groups) {
        auto* item = new QTreeWidgetItem(tree_, {QString::fromStdString(g->GroupTitle)});
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        mark(item, Group, g->ID);
        groupItems[g->ID] = item;
    }
    for (const usgBookmark* b : bookmarks) {
        QStringList columns{QString::fromStdString(b->Text), PageLabel(b->PageRef, b->PageRelRoot),
                            DateLabel(b->DateCreated)};
        // A bookmark whose GroupID names no listed group, 0 included, becomes a top-level row
        // after all the groups, since the groups were added first.
        auto found = groupItems.find(b->GroupID);
        auto* item = found != groupItems.end() ? new QTreeWidgetItem(found->second, columns)
                                               : new QTreeWidgetItem(tree_, columns);
        mark(item, Bookmark, b->ID);
    }
    tree_->expandAll();
    tree_->resizeColumnToContents(0);
}

std::pair<int, int32_t> frmBookmarks::Selected() const {
    QTreeWidgetItem* item = tree_->currentItem();
    // {0, 0} for no row; 0 is neither Bookmark nor Group, so every command treats it as nothing
    // chosen.
    if (!item) return {0, 0};
    return {item->data(0, kKindRole).toInt(), item->data(0, kIDRole).toInt()};
}

bool frmBookmarks::SelectBookmark(int32_t id) {
    // Walks every row, nested ones included; only Bookmark rows match, so a group with the same ID
    // is passed over.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->data(0, kKindRole).toInt() == Bookmark &&
            (*it)->data(0, kIDRole).toInt() == id) {
            tree_->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void frmBookmarks::OpenSelected() {
    auto [kind, id] = Selected();
    usgUsrSig* signature = CurrentUserSignature();
    if (kind != Bookmark || !signature) return;
    if (const usgBookmark* b = signature->Bookmarks().item(id))
        annotations_.ShowPage(b->PageRef, b->PageRelRoot);
}

void frmBookmarks::AskRename() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) return;
    // The box is wide enough for a long name to be read whole while it is edited.
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgRenameBookmark"));
    dialog.setWindowTitle(tr("Rename"));
    dialog.setLabelText(tr("New name:"));
    dialog.setTextValue(item->text(0));
    // The width is the current name's width plus 80, held between 480 and 900: a 200px name gives
    // 280, raised to 480; a 1000px name gives 1080, cut to 900.
    const int wanted = fontMetrics().horizontalAdvance(item->text(0)) + 80;
    dialog.resize(std::clamp(wanted, 480, 900), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted) return;
    const QString text = dialog.textValue().trimmed();
    // A blank name is dropped, so a rename from here never leaves an empty title.
    if (!text.isEmpty()) RenameSelected(text);
}

void frmBookmarks::RenameSelected(const QString& text) {
    auto [kind, id] = Selected();
    usgUsrSig* signature = CurrentUserSignature();
    if (!signature) return;
    // A missing ID changes nothing, but Changed is still reported.
    if (kind == Bookmark) {
        if (usgBookmark* b = signature->Bookmarks().item(id)) b->Text = text.toStdString();
    } else if (kind == Group) {
        if (usgBookmarkGroup* g = signature->BookmarkGroups().item(id))
            g->GroupTitle = text.toStdString();
    } else {
        return;
    }
    annotations_.Changed();
}

void frmBookmarks::AskGroup() {
    auto [kind, id] = Selected();
    usgUsrSig* signature = CurrentUserSignature();
    if (kind != Bookmark || !signature) return;
    // The empty title is listed first and is the default, and it takes the bookmark out of its
    // group; the box is editable, so a new title can be typed.
    QStringList titles{QString()};
    for (const usgBookmarkGroup& g : signature->BookmarkGroups())
        titles << QString::fromStdString(g.GroupTitle);
    bool ok = false;
    QString title = QInputDialog::getItem(
        this, tr("Group"), tr("Put the bookmark in the group (type a new name for a new group):"),
        titles, 0, true, &ok);
    if (ok) GroupSelected(title.trimmed());
}

void frmBookmarks::GroupSelected(const QString& groupTitle) {
    auto [kind, id] = Selected();
    usgUsrSig* signature = CurrentUserSignature();
    usgBookmark* bookmark =
        signature && kind == Bookmark ? signature->Bookmarks().item(id) : nullptr;
    if (!bookmark) return;
    int32_t groupID = 0;
    if (!groupTitle.isEmpty()) {
        std::string title = groupTitle.toStdString();
        // Titles match exactly; when several groups share a title, the last one listed wins.
        for (const usgBookmarkGroup& g : signature->BookmarkGroups())
            if (g.GroupTitle == title) groupID = g.ID;
        if (groupID == 0) {
            // A new group gets Count + 1 as its order index: after 3 groups, 4.
            auto order = static_cast<int32_t>(signature->BookmarkGroups().Count() + 1);
            if (usgBookmarkGroup* g = signature->BookmarkGroups().Add(title, true, "all", 0,
                                                                      usgDateTime::Now(), order))
                groupID = g->ID;
        }
    }
    // A groupID of 0 leaves the bookmark in no group, which is also the result when adding the
    // group failed.
    bookmark->GroupID = groupID;
    annotations_.Changed();
}

void frmBookmarks::DeleteSelected() {
    auto [kind, id] = Selected();
    usgUsrSig* signature = CurrentUserSignature();
    // Kind 0 means no row is chosen.
    if (!signature || kind == 0) return;
    QString question = kind == Group
                           ? tr("Delete the selected group? Its bookmarks stay, in no group.")
                           : tr("Delete the selected bookmark?");
    if (QMessageBox::question(this, windowTitle(), question) != QMessageBox::Yes) return;
    if (kind == Group) {
        // The group's bookmarks are moved to no group before it is removed, so none points at a
        // missing group.
        for (const usgBookmark& b : signature->Bookmarks())
            if (b.GroupID == id) signature->Bookmarks().item(b.ID)->GroupID = 0;
        signature->BookmarkGroups().Remove(id);
    } else {
        signature->Bookmarks().Remove(id);
    }
    annotations_.Changed();
    // The deleted row's kind and ID no longer match any row, so nothing stays chosen after the
    // rebuild.
    Refresh();
}

}  // namespace folia::ui
