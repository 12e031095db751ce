#pragma once
// The keyed, insertion-ordered collection that ezLeaves and ezBranches are built on. Every node
// is stored under the decimal text of its ID. Lookups go through hash indexes: the key and ID
// indexes are kept up to date on every change, the ArrayIndex index is rebuilt on first use after
// any node's ArrayIndex changed (model_generation), so lookups cost O(1) between edits.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spine/model_generation.h"
#include "support/error.h"

namespace folia {

// The first index an ordered view looks for, and the last one it tries before giving up.
inline constexpr int32_t kOrderedViewFirstTry = 0;
inline constexpr int32_t kOrderedViewLastTry = 49;

template <typename Node>
class ezNodeCollection {
  public:
    using NodePtr = std::shared_ptr<Node>;

    ezNodeCollection() = default;
    ezNodeCollection(const ezNodeCollection&) = delete;
    ezNodeCollection& operator=(const ezNodeCollection&) = delete;
    ezNodeCollection(ezNodeCollection&&) noexcept = default;
    ezNodeCollection& operator=(ezNodeCollection&&) noexcept = default;

    long Count() const { return static_cast<long>(items_.size()); }
    // 1-based position in insertion order; nullptr outside 1..Count.
    NodePtr item(long position) const {
        if (position < 1 || position > Count()) return nullptr;
        return items_[static_cast<size_t>(position - 1)];
    }
    // By key (the decimal text of the ID); nullptr when absent.
    NodePtr item(const std::string& key) const {
        EnsureKeyIndexes();
        auto it = byKey_.find(std::string_view(key));
        return it == byKey_.end() ? nullptr : Shared(it->second);
    }
    // Insertion order.
    const std::vector<NodePtr>& NewEnum() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The first node in insertion order whose numeric ID equals id.
    NodePtr ItemByID(long id) const {
        EnsureKeyIndexes();
        auto it = byNumericID_.find(id);
        return it == byNumericID_.end() ? nullptr : Shared(it->second);
    }
    // The first node in insertion order whose ArrayIndex equals index.
    NodePtr ItemByArrayIndexNumber(int32_t index) const {
        const auto& map = ArrayIndexMap();
        auto it = map.find(index);
        return it == map.end() ? nullptr : Shared(it->second);
    }
    // The greatest ArrayIndex, 0 when empty.
    int32_t GetLastArrayIndex() const {
        if (!lastValid_ || lastGen_ != model_generation::ArrayIndex()) {
            int32_t last = 0;
            for (const auto& n : items_) last = std::max(last, n->ArrayIndex());
            lastArrayIndex_ = last;
            lastGen_ = model_generation::ArrayIndex();
            lastValid_ = true;
        }
        return lastArrayIndex_;
    }
    // Adds an existing node under its key; its parent links are left as they are.
    void AddObject(const NodePtr& node) {
        if (!node) return;
        Insert(node);
        if (node->ParentSpine()) node->ParentSpine()->NoteID(node->NumericID());
    }
    NodePtr AddObjectBYVAL(const NodePtr& node) {
        AddObject(node);
        return node ? item(node->KeyText()) : nullptr;
    }
    // Adds to a view (a collection built over several others): parents are left as they are
    // and a repeated ID does not fail.
    void AppendToView(const NodePtr& node) { Insert(node, true); }
    // Removes the node without renumbering; false when it is not held here.
    bool Remove(const Node* node) {
        if (!Erase(node)) return false;
        if (node->ParentSpine()) node->ParentSpine()->ForgetIDs();
        return true;
    }
    // Exchanges the two nodes' ArrayIndex.
    static void SwapArrayIndex(Node& a, Node& b) {
        int32_t ia = a.ArrayIndex();
        a.SetArrayIndex(b.ArrayIndex());
        b.SetArrayIndex(ia);
    }
    // Each index from removed + 1 up to the last moves down by one, until the first gap.
    void CloseGapAfter(int32_t removedIndex) {
        int32_t last = GetLastArrayIndex();
        auto byIndex = ArrayIndexSnapshot();
        for (int64_t i = int64_t{removedIndex} + 1; i <= last; ++i) {
            auto it = byIndex.find(static_cast<int32_t>(i));
            if (it == byIndex.end()) break;
            it->second->SetArrayIndex(static_cast<int32_t>(i - 1));
        }
    }

    // How many nodes the ordered view holds, without building it (nor an index to keep).
    long CountInOrder() const {
        std::vector<int32_t> indexes;
        indexes.reserve(items_.size());
        for (const auto& n : items_) indexes.push_back(n->ArrayIndex());
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        auto it = std::lower_bound(indexes.begin(), indexes.end(), kOrderedViewFirstTry);
        if (it == indexes.end() || *it > kOrderedViewLastTry) return 0;
        long count = 1;
        for (auto next = it + 1; next != indexes.end() && *next == *(next - 1) + 1; ++next) ++count;
        return count;
    }

    // A copy of the ArrayIndex -> first node index, for renumbering loops.
    std::unordered_map<int32_t, Node*> ArrayIndexSnapshot() const { return ArrayIndexMap(); }

    bool Holds(const Node* node) const {
        EnsureKeyIndexes();
        auto it = byKey_.find(std::string_view(node->KeyText()));
        return it != byKey_.end() && it->second == node;
    }

  protected:
    // Adds the node under its key. A key already present fails as a duplicate key, except in a
    // view built over several collections, where the first node keeps the key.
    void Insert(NodePtr node, bool view = false) {
        Node* raw = node.get();
        if (view) {
            // A view indexes its keys on first use: views are mostly only walked.
            keyIndexesValid_ = false;
            items_.push_back(std::move(node));
            arrayIndexValid_ = false;
            lastValid_ = false;
            return;
        }
        EnsureKeyIndexes();
        std::string_view key(raw->KeyText());
        if (!byKey_.try_emplace(key, raw).second)
            throw Error("The key \"" + std::string(key) + "\" is already used in this collection",
                        457, "ezCollection");
        byNumericID_.try_emplace(raw->NumericID(), raw);
        items_.push_back(std::move(node));
        if (arrayIndexValid_ && arrayIndexGen_ == model_generation::ArrayIndex())
            byArrayIndex_.try_emplace(raw->ArrayIndex(), raw);
        if (lastValid_ && lastGen_ == model_generation::ArrayIndex())
            lastArrayIndex_ = std::max(lastArrayIndex_, raw->ArrayIndex());
        model_generation::BumpStructure();
    }

    // Removes the node; false when it is not in the collection.
    bool Erase(const Node* node) {
        EnsureKeyIndexes();
        auto pos = std::find_if(items_.begin(), items_.end(),
                                [node](const NodePtr& n) { return n.get() == node; });
        if (pos == items_.end()) return false;
        NodePtr keep = *pos;
        items_.erase(pos);
        auto key = byKey_.find(std::string_view(node->KeyText()));
        if (key != byKey_.end() && key->second == node) {
            byKey_.erase(key);
            for (const auto& n : items_) {
                if (n->KeyText() == node->KeyText()) {
                    byKey_.emplace(std::string_view(n->KeyText()), n.get());
                    break;
                }
            }
        }
        auto id = byNumericID_.find(node->NumericID());
        if (id != byNumericID_.end() && id->second == node) {
            byNumericID_.erase(id);
            for (const auto& n : items_) {
                if (n->NumericID() == node->NumericID()) {
                    byNumericID_.emplace(n->NumericID(), n.get());
                    break;
                }
            }
        }
        arrayIndexValid_ = false;
        lastValid_ = false;
        model_generation::BumpStructure();
        return true;
    }

    void Clear() {
        items_.clear();
        byKey_.clear();
        byNumericID_.clear();
        keyIndexesValid_ = true;
        byArrayIndex_.clear();
        arrayIndexValid_ = false;
        lastValid_ = false;
        model_generation::BumpStructure();
    }

    // The ordered view: the first index of 0..49 that exists starts it, and it runs while the
    // next index exists.
    std::vector<NodePtr> InOrder() const {
        std::vector<NodePtr> out;
        const auto& map = ArrayIndexMap();
        int32_t start = kOrderedViewFirstTry;
        while (start <= kOrderedViewLastTry && !map.count(start)) ++start;
        if (start > kOrderedViewLastTry) return out;
        for (int32_t i = start;; ++i) {
            auto it = map.find(i);
            if (it == map.end()) break;
            out.push_back(Shared(it->second));
            if (i == INT32_MAX) break;
        }
        return out;
    }

    static NodePtr Shared(Node* raw) { return raw->shared_from_this(); }

  private:
    void EnsureKeyIndexes() const {
        if (keyIndexesValid_) return;
        byKey_.clear();
        byNumericID_.clear();
        byKey_.reserve(items_.size());
        byNumericID_.reserve(items_.size());
        for (const auto& n : items_) {
            byKey_.try_emplace(std::string_view(n->KeyText()), n.get());
            byNumericID_.try_emplace(n->NumericID(), n.get());
        }
        keyIndexesValid_ = true;
    }

    const std::unordered_map<int32_t, Node*>& ArrayIndexMap() const {
        if (!arrayIndexValid_ || arrayIndexGen_ != model_generation::ArrayIndex()) {
            byArrayIndex_.clear();
            byArrayIndex_.reserve(items_.size());
            for (const auto& n : items_) byArrayIndex_.try_emplace(n->ArrayIndex(), n.get());
            arrayIndexGen_ = model_generation::ArrayIndex();
            arrayIndexValid_ = true;
        }
        return byArrayIndex_;
    }

    std::vector<NodePtr> items_;
    mutable std::unordered_map<std::string_view, Node*> byKey_;
    mutable std::unordered_map<long, Node*> byNumericID_;
    mutable bool keyIndexesValid_ = true;
    mutable std::unordered_map<int32_t, Node*> byArrayIndex_;
    mutable uint64_t arrayIndexGen_ = 0;
    mutable bool arrayIndexValid_ = false;
    mutable int32_t lastArrayIndex_ = 0;
    mutable uint64_t lastGen_ = 0;
    mutable bool lastValid_ = false;
};

}  // namespace folia
