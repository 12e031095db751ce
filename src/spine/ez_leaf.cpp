/*
 * Holds the behaviour of one leaf. Setting the key stores it upper-cased, and index changes bump
 * the model's generation counters. The leaf keeps a small table of name and value pairs in which
 * column 0 is reserved. It builds a backslash page path and moves within its parent collection by
 * swapping array indexes. MoveTo walks one position at a time over a snapshot of the parent's
 * indexes.
 */
#include "spine/ez_leaf.h"

#include <unordered_map>

#include "spine/ez_leaves.h"
#include "spine/ez_spine.h"
#include "spine/model_generation.h"
#include "support/text.h"

namespace folia {

namespace {

// Names of CRD items are compared upper-cased and reduced to letters and digits.
std::string CrdCompareName(const std::string& name) {
    // Lookups compare names in this reduced form, while AddCRDdata matches the upper-cased name
    // exactly. "A-B" and "AB" can therefore both be stored, and CRDdata returns whichever comes
    // first.
    return CleanName(ToUpperAscii(name), false, std::string());
}

}  // namespace

void ezLeaf::SetKey(const std::string& value) {
    key_ = ToUpperAscii(value);
    // The key generation is bumped even when the value is unchanged, which makes ItemByKey rebuild
    // its map.
    model_generation::BumpKey();
}

void ezLeaf::SetArrayIndex(int32_t value) {
    if (value == arrayIndex_) return;
    arrayIndex_ = value;
    model_generation::BumpArrayIndex();
}

void ezLeaf::SetDefaultLeaf(bool value) {
    // The spine is told before the flag is set, and only when setting true; setting false only
    // clears this leaf.
    if (value && parentSpine_) parentSpine_->NoteDefaultLeaf(this);
    defaultLeaf_ = value;
}

std::string ezLeaf::PagePath() const {
    // A RelativeRoot of "/books/a/" with the PageName "p.htm" gives "books\a\p.htm"; an empty root
    // gives "p.htm" alone.
    std::string folder = ReplaceAll(relativeRoot_, "/", "\\");
    while (!folder.empty() && folder.front() == '\\') folder.erase(0, 1);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder.empty() ? pageName_ : folder + "\\" + pageName_;
}

void ezLeaf::AddCRDdata(const std::string& name, const std::string& data) {
    // The first item creates column 0 as an empty pair, so real items begin at column 1.
    if (crd_.empty()) crd_.emplace_back();
    std::string upper = ToUpperAscii(name);
    // Column 0 takes part: an empty name lands there instead of making a new item.
    for (size_t i = 0; i < crd_.size(); ++i) {
        if (crd_[i].first == upper) {
            crd_[i].second = data;
            return;
        }
    }
    crd_.emplace_back(std::move(upper), data);
}

std::string ezLeaf::CRDdata(const std::string& name) const {
    std::string sought = CrdCompareName(name);
    // The search starts at 1, so column 0 is never found by name.
    for (size_t i = 1; i < crd_.size(); ++i)
        if (CrdCompareName(crd_[i].first) == sought) return crd_[i].second;
    return {};
}

bool ezLeaf::CRDNameExists(const std::string& name) const {
    std::string sought = CrdCompareName(name);
    for (size_t i = 1; i < crd_.size(); ++i)
        if (CrdCompareName(crd_[i].first) == sought) return true;
    return false;
}

long ezLeaf::CRDubound() const {
    // A table holding column 0 and two items has size 3 and gives 2.
    return crd_.empty() ? 0 : static_cast<long>(crd_.size()) - 1;
}

std::string ezLeaf::CRDnameAtIndex(long i) const {
    // An index out of range gives an empty string, the same as an empty entry.
    if (i < 0 || i >= static_cast<long>(crd_.size())) return {};
    return crd_[static_cast<size_t>(i)].first;
}

std::string ezLeaf::CRDdataAtIndex(long i) const {
    if (i < 0 || i >= static_cast<long>(crd_.size())) return {};
    return crd_[static_cast<size_t>(i)].second;
}

bool ezLeaf::MoveUp() {
    // At index 1, or when no leaf holds the neighbouring index, nothing moves, and true is still
    // returned.
    if (parentLeaves_ && arrayIndex_ > 1) {
        if (auto other = parentLeaves_->ItemByArrayIndexNumber(arrayIndex_ - 1))
            parentLeaves_->SwapLeaves(*this, *other);
    }
    return true;
}

bool ezLeaf::MoveDown() {
    if (parentLeaves_ && arrayIndex_ < INT32_MAX) {
        if (auto other = parentLeaves_->ItemByArrayIndexNumber(arrayIndex_ + 1))
            parentLeaves_->SwapLeaves(*this, *other);
    }
    return true;
}

void ezLeaf::MoveTo(int32_t target) {
    if (!parentLeaves_ || target == arrayIndex_) return;
    // One snapshot of the positions, kept up to date while swapping step by step.
    auto byIndex = parentLeaves_->ArrayIndexSnapshot();
    int32_t step = target > arrayIndex_ ? 1 : -1;
    for (int32_t current = arrayIndex_; current != target; current += step) {
        auto here = byIndex.find(current);
        auto next = byIndex.find(current + step);
        if (here == byIndex.end() || next == byIndex.end()) break;
        ezLeaf* a = here->second;
        ezLeaf* b = next->second;
        // a's index is saved first, because the next line overwrites it.
        int32_t ia = a->arrayIndex_;
        a->SetArrayIndex(b->arrayIndex_);
        b->SetArrayIndex(ia);
        here->second = b;
        next->second = a;
    }
}

}  // namespace folia
