#pragma once
// The table-of-contents tree (tvSpine): one node per branch and visible leaf of a spine, keyed
// "root", "b" + branch ID and "l" + leaf ID, with the four images of the config folder.

#include <QHash>
#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include "spine/ez_branch.h"
#include "spine/ez_leaf.h"

namespace folia {
class ezSpine;
}

namespace folia::ui {

class SpineTree {
  public:
    explicit SpineTree(QTreeWidget* tree) : tree_(tree) {}

    // Builds the whole tree from the spine, with the images of the config folder.
    void Build(const ezSpine& spine, const std::string& configFolder);
    const ezSpine* Spine() const { return spine_; }
    // Empties the tree and lets go of its spine.
    void Clear();

    // The model object of the selected node; nothing when the node is of the other kind.
    ezLeafPtr SelectedLeaf() const;
    ezBranchPtr SelectedBranch() const;
    // The leaf a click on the node shows: a leaf node's leaf, a branch's leaf with array index 1;
    // nothing for the root or a branch without such a leaf.
    ezLeafPtr LeafToShow(const QTreeWidgetItem* node) const;
    // Selects the node of the leaf, or of its branch when the leaf is hidden; with no leaf (or
    // one without a node) nothing is selected.
    void Synchronise(const ezLeafPtr& leaf);
    // Expands every node at most `depth` deep and collapses the others.
    void ExpandToDepth(int depth);
    // The root is at depth 1, its children at depth 2 ...
    static int NodeDepth(const QTreeWidgetItem* node);
    static QString NodeKey(const QTreeWidgetItem* node);
    // The node with that key, or nullptr.
    QTreeWidgetItem* Node(const QString& key) const { return nodes_.value(key, nullptr); }

  private:
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& key, const std::string& text,
                             const QIcon& icon);

    QTreeWidget* tree_;
    const ezSpine* spine_ = nullptr;
    QHash<QString, QTreeWidgetItem*> nodes_;
};

}  // namespace folia::ui
