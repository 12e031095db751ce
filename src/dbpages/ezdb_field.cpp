/*
 * Holds the queryable fields of a database in insertion order, with a by-name index of pointers
 * into the owned objects. Find returns nullptr for an unknown name, while item throws. A field's
 * type text is parsed into a numeric code only when it is asked for.
 */
#include "dbpages/ezdb_field.h"

#include <charconv>

#include "support/error.h"

namespace folia {

int ezdbField::TypeCode() const {
    int code = -1;
    const char* first = FieldType.data();
    const char* last = first + FieldType.size();
    // from_chars takes no leading blanks or "+", and the whole text must be consumed. So "202"
    // gives 202, while " 202", "202x" and "" all give -1.
    auto [ptr, ec] = std::from_chars(first, last, code);
    if (ec != std::errc() || ptr != last) return -1;
    return code;
}

ezdbField* ezdbFields::Find(const std::string& name) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

const ezdbField* ezdbFields::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

ezdbField& ezdbFields::item(const std::string& name) {
    if (ezdbField* f = Find(name)) return *f;
    throw Error("The database has no field named \"" + name + "\".");
}

const ezdbField& ezdbFields::item(const std::string& name) const {
    if (const ezdbField* f = Find(name)) return *f;
    throw Error("The database has no field named \"" + name + "\".");
}

// Names are case-sensitive keys; the duplicate check comes before anything is built, so a refused
// name leaves the collection unchanged.
ezdbField& ezdbFields::Add(const std::string& sName, const std::string& sType,
                           const std::optional<std::string>& sDescription) {
    if (index_.count(sName)) throw Error("The database lists the field \"" + sName + "\" twice.");
    auto field = std::make_unique<ezdbField>();
    field->Name = sName;
    field->FieldType = sType;
    field->Description = sDescription ? *sDescription : sName;
    ezdbField& ref = *field;
    items_.push_back(std::move(field));
    index_.emplace(sName, &ref);
    return ref;
}

}  // namespace folia
