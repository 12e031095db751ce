#pragma once
// Form element bindings of a page definition: one HTML form control bound to one database field.

#include <string>

#include "dbpages/ezc_keyed_list.h"

namespace folia {

class ezHTMLFormElement {
  public:
    std::string ID;
    std::string TagName;  // "INPUT", "TEXTAREA" or "SELECT", compared without regard to case
    std::string hfeType;  // for INPUT: "CHECKBOX", "PASSWORD", "RADIO" or "TEXT"
    bool MultiLine = false;
    std::string AssocDBFieldName;  // empty: the control feeds no field
    std::string SearchInstructions;
    std::string InstructionData;
    bool MatchCase = false;
    bool ReplaceWords = false;

    const std::string& ElementName() const { return elementName_; }
    // An empty name stores hfeType instead.
    void SetElementName(const std::string& name) { elementName_ = name.empty() ? hfeType : name; }
    const std::string& Data() const { return data_; }
    // With ReplaceWords the value is stored after word replacement.
    void SetData(const std::string& value);
    // Copies Data and the instructions into the bound field of database dbId (nothing when the
    // control is bound to no field).
    void CopyDataToEZDB(const std::string& dbId) const;

  private:
    std::string elementName_;
    std::string data_;
};

class ezHTMLFormElements : public ezcKeyedList<ezHTMLFormElement> {
  public:
    ezHTMLFormElement& Add(const std::string& sHFEtype, bool bMultiLine,
                           const std::string& sTagName, const std::string& id,
                           const std::string& sElementName, const std::string& sAssocEZDBF);
};

}  // namespace folia
