#pragma once
// A leaf of the spine: one place of the publication that the reader can move to in reading order.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace folia {

class ezLeaves;
class ezSpine;

class ezLeaf : public std::enable_shared_from_this<ezLeaf> {
  public:
    ezLeaf() = default;
    ezLeaf(const ezLeaf&) = delete;
    ezLeaf& operator=(const ezLeaf&) = delete;

    // The decimal text of a whole number; fixed once the leaf is in a collection.
    const std::string& ID() const { return id_; }
    long NumericID() const { return numericId_; }
    // The collection key (the ID text).
    const std::string& KeyText() const { return id_; }

    const std::string& BranchID() const { return branchId_; }
    void SetBranchID(std::string value) { branchId_ = std::move(value); }
    const std::string& Name() const { return name_; }
    void SetName(std::string value) { name_ = std::move(value); }
    const std::string& key() const { return key_; }
    // Stores the value upper-cased.
    void SetKey(const std::string& value);
    const std::string& PageName() const { return pageName_; }
    void SetPageName(std::string value) { pageName_ = std::move(value); }
    const std::string& RelativeRoot() const { return relativeRoot_; }
    void SetRelativeRoot(std::string value) { relativeRoot_ = std::move(value); }
    const std::string& PageElementID() const { return pageElementId_; }
    void SetPageElementID(std::string value) { pageElementId_ = std::move(value); }
    int32_t ArrayIndex() const { return arrayIndex_; }
    void SetArrayIndex(int32_t value);
    bool Hidden() const { return hidden_; }
    void SetHidden(bool value) { hidden_ = value; }
    bool DefaultLeaf() const { return defaultLeaf_; }
    // Setting true first clears the mark on every other leaf of the spine.
    void SetDefaultLeaf(bool value);
    int32_t TempIndex() const { return tempIndex_; }
    void SetTempIndex(int32_t value) { tempIndex_ = value; }
    ezLeaves* ParentLeaves() const { return parentLeaves_; }
    void SetParentLeaves(ezLeaves* value) { parentLeaves_ = value; }
    ezSpine* ParentSpine() const { return parentSpine_; }
    void SetParentSpine(ezSpine* value) { parentSpine_ = value; }

    // The page path compared when leaves share a page: RelativeRoot's folder, "\", PageName.
    std::string PagePath() const;

    // CRD data: column 0 is the empty pair; items start at column 1. Names are upper-cased.
    void AddCRDdata(const std::string& name, const std::string& data);
    std::string CRDdata(const std::string& name) const;
    bool CRDNameExists(const std::string& name) const;
    // The highest column number; 0 when the table does not exist.
    long CRDubound() const;
    std::string CRDnameAtIndex(long i) const;
    std::string CRDdataAtIndex(long i) const;
    bool HasCRDtable() const { return !crd_.empty(); }

    // Report true whether or not the leaf moved.
    bool MoveUp();
    bool MoveDown();
    void MoveTo(int32_t target);

  private:
    friend class ezLeaves;
    void AssignID(std::string id, long numeric) {
        id_ = std::move(id);
        numericId_ = numeric;
    }
    void AssignArrayIndex(int32_t value) { arrayIndex_ = value; }

    std::string id_;
    long numericId_ = 0;
    std::string branchId_;
    std::string name_;
    std::string key_;
    std::string pageName_;
    std::string relativeRoot_;
    std::string pageElementId_;
    std::vector<std::pair<std::string, std::string>> crd_;
    ezLeaves* parentLeaves_ = nullptr;
    ezSpine* parentSpine_ = nullptr;
    int32_t arrayIndex_ = 0;
    int32_t tempIndex_ = 0;
    bool hidden_ = false;
    bool defaultLeaf_ = false;
};

using ezLeafPtr = std::shared_ptr<ezLeaf>;

}  // namespace folia
