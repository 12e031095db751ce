#pragma once
// One queryable field of a database and the collection of them, in insertion order.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace folia {

// Numeric type codes of the database access layer that take part in criteria.
inline constexpr int kFieldTypeInteger = 3;
inline constexpr int kFieldTypeCurrency = 6;
inline constexpr int kFieldTypeDate = 7;
inline constexpr int kFieldTypeBoolean = 11;
inline constexpr int kFieldTypeText = 202;

class ezdbField {
  public:
    std::string Name;
    std::string Description;
    std::string FieldType;  // decimal text of the type code
    // Per-query working values, overwritten at each submission and never saved.
    std::string Data;
    std::string SearchIns;
    std::string SearchData;

    // The type code, or -1 when FieldType is not a decimal number.
    int TypeCode() const;
};

class ezdbFields {
  public:
    long Count() const { return static_cast<long>(items_.size()); }
    // Throws folia::Error when no field has that name.
    ezdbField& item(const std::string& name);
    const ezdbField& item(const std::string& name) const;
    ezdbField* Find(const std::string& name);
    const ezdbField* Find(const std::string& name) const;
    bool FieldExists(const std::string& sFieldName) const { return Find(sFieldName) != nullptr; }
    // Throws folia::Error on a duplicate name.
    // Without a description the name is the description; an empty one stays empty.
    ezdbField& Add(const std::string& sName, const std::string& sType,
                   const std::optional<std::string>& sDescription = std::nullopt);

    // Enumeration in insertion order.
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

  private:
    std::vector<std::unique_ptr<ezdbField>> items_;
    std::unordered_map<std::string, ezdbField*> index_;
};

}  // namespace folia
