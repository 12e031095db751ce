/*
 * Fills a QTreeWidget with a spine's contents: the root node, then the root's visible leaves, then
 * each branch with its child branches and visible leaves, recursively. Every node carries a text
 * key in its UserRole data and is also entered in nodes_. This lets the selection be turned back
 * into a model object through the spine's ID lookups, and a leaf be turned into its node. Build
 * must run before the selection queries give anything; Clear and a new Build drop the old items
 * together with their keys.
 */
#include "ui/spine_tree.h"

#include <QPixmap>
#include <functional>

#include "spine/ez_spine.h"
#include "support/files.h"
#include "ui/picture_file.h"

namespace folia::ui {

namespace {

QPixmap ConfigPicture(const std::string& configFolder, const char* name) {
    QPixmap pixmap;
    std::string path = JoinPath(configFolder, name);
    LoadPicture(pixmap, path);
    return pixmap;
}

}  // namespace

QTreeWidgetItem* SpineTree::AddNode(QTreeWidgetItem* parent, const QString& key,
                                    const std::string& text, const QIcon& icon) {
    // A node made without a parent belongs to no tree until it is added as a top-level item.
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    node->setText(0, QString::fromStdString(text));
    node->setData(0, Qt::UserRole, key);
    node->setIcon(0, icon);
    // QHash::insert replaces an existing key, so of two nodes with the same key only the later one
    // is found.
    nodes_.insert(key, node);
    return node;
}

void SpineTree::Build(const ezSpine& spine, const std::string& configFolder) {
    spine_ = &spine;
    // clear deletes the old items, so nodes_ is emptied with them to hold no dangling pointers.
    tree_->clear();
    nodes_.clear();
    QIcon spineIcon(ConfigPicture(configFolder, "spine.bmp"));
    QIcon leafIcon(ConfigPicture(configFolder, "leaf.bmp"));
    // A branch shows the open book while selected, the closed one otherwise.
    QIcon branchIcon;
    QPixmap closed = ConfigPicture(configFolder, "bookclosed.bmp");
    QPixmap open = ConfigPicture(configFolder, "bookopen.bmp");
    if (!closed.isNull()) branchIcon.addPixmap(closed, QIcon::Normal);
    // A missing picture adds nothing for its mode, so that mode falls back to what QIcon derives
    // from the other pixmap.
    if (!open.isNull()) branchIcon.addPixmap(open, QIcon::Selected);

    auto addLeaves = [&](QTreeWidgetItem* parent, const ezLeaves& leaves) {
        for (const auto& leaf : leaves.LeavesInOrder()) {
            if (leaf->Hidden()) continue;
            AddNode(parent, QStringLiteral("l") + QString::fromStdString(leaf->ID()), leaf->Name(),
                    leafIcon);
        }
    };
    // A std::function is needed because the lambda calls itself for child branches.
    std::function<void(QTreeWidgetItem*, const ezBranches&)> addBranches =
        [&](QTreeWidgetItem* parent, const ezBranches& branches) {
            for (const auto& branch : branches.BranchesInOrder()) {
                QTreeWidgetItem* node = AddNode(parent, QStringLiteral("b%1").arg(branch->ID()),
                                                branch->Name(), branchIcon);
                addBranches(node, branch->ChildBranches());
                // Within a branch its child branches come before its leaves, the reverse of the
                // root's order.
                addLeaves(node, branch->Leaves());
            }
        };
    // The nodes are put together before the root joins the tree, so the view takes them in one
    // step instead of one insertion per node.
    QTreeWidgetItem* root = AddNode(nullptr, QStringLiteral("root"), spine.Name(), spineIcon);
    addLeaves(root, spine.Leaves());
    addBranches(root, spine.Branches());
    tree_->addTopLevelItem(root);
    // Expanded only once the root is in the tree.
    root->setExpanded(true);
}

QString SpineTree::NodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

ezLeafPtr SpineTree::SelectedLeaf() const {
    QString key = NodeKey(tree_->currentItem());
    // The key "root", and the empty key of no selection, begin with neither letter and give
    // nothing.
    if (!spine_ || !key.startsWith('l')) return nullptr;
    // Example: key "l42" gives mid(1) "42" and so leaf ID 42.
    return spine_->AllLeaves().ItemByID(key.mid(1).toLong());
}

ezBranchPtr SpineTree::SelectedBranch() const {
    QString key = NodeKey(tree_->currentItem());
    if (!spine_ || !key.startsWith('b')) return nullptr;
    return spine_->AllBranches().ItemByID(key.mid(1).toLong());
}

ezLeafPtr SpineTree::LeafToShow(const QTreeWidgetItem* node) const {
    QString key = NodeKey(node);
    if (!spine_) return nullptr;
    if (key.startsWith('l')) return spine_->AllLeaves().ItemByID(key.mid(1).toLong());
    if (key.startsWith('b')) {
        ezBranchPtr branch = spine_->AllBranches().ItemByID(key.mid(1).toLong());
        // A branch node opens its leaf at array index 1; a branch without one shows nothing.
        return branch ? branch->Leaves().ItemByArrayIndexNumber(1) : nullptr;
    }
    return nullptr;
}

void SpineTree::Clear() {
    spine_ = nullptr;
    nodes_.clear();
    tree_->clear();
}

void SpineTree::Synchronise(const ezLeafPtr& leaf) {
    if (!spine_) return;
    QString key;
    if (leaf && !leaf->Hidden()) {
        key = QStringLiteral("l") + QString::fromStdString(leaf->ID());
    } else if (leaf) {
        // A hidden leaf has no node, so its branch's node stands in; BranchID is text, and atol
        // gives 0 for text that is not a number.
        auto branch = spine_->AllBranches().ItemByID(std::atol(leaf->BranchID().c_str()));
        if (branch) key = QStringLiteral("b%1").arg(branch->ID());
    }
    QTreeWidgetItem* node = key.isEmpty() ? nullptr : nodes_.value(key, nullptr);
    if (node) {
        tree_->setCurrentItem(node);
    } else {
        // No node stands for the page shown: none is claimed.
        tree_->clearSelection();
        tree_->setCurrentItem(nullptr);
    }
}

int SpineTree::NodeDepth(const QTreeWidgetItem* node) {
    int depth = 0;
    // Counts the node itself and each ancestor: a top-level node gives 1, null gives 0.
    for (; node; node = node->parent()) ++depth;
    return depth;
}

void SpineTree::ExpandToDepth(int depth) {
    // Updates are held while expanding, so the view redraws once at the end instead of once per
    // node.
    tree_->setUpdatesEnabled(false);
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int d) {
        // Leaves have no children to show: only nodes with children change.
        if (node->childCount() == 0) return;
        // Example with depth 2: the root (1) and its child branches (2) open, branches at 3 and
        // deeper close; depth 0 closes everything.
        node->setExpanded(d <= depth);
        for (int c = 0; c < node->childCount(); ++c) walk(node->child(c), d + 1);
    };
    for (int t = 0; t < tree_->topLevelItemCount(); ++t) walk(tree_->topLevelItem(t), 1);
    tree_->setUpdatesEnabled(true);
}

}  // namespace folia::ui
