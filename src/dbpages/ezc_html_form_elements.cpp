/*
 * Stores form element values and hands them to the database layer. SetData passes a value through
 * the seam's word replacement only when the element's ReplaceWords flag is set and a seam is
 * installed; otherwise it stores the value as given. CopyDataToEZDB forwards the stored value,
 * with the search instructions, to the field named AssocDBFieldName. Add fills a new element and
 * inserts it under its id.
 */
#include "dbpages/ezc_html_form_elements.h"

#include "dbpages/ezc_database_seam.h"

namespace folia {

void ezHTMLFormElement::SetData(const std::string& value) {
    ezcDatabaseSeam* seam = ReplaceWords ? DatabaseSeam() : nullptr;
    data_ = seam ? seam->ReplaceWords(value) : value;
}

void ezHTMLFormElement::CopyDataToEZDB(const std::string& dbId) const {
    // An element with no associated field returns before the seam is required, so this also works
    // when no database layer is installed.
    if (AssocDBFieldName.empty()) return;
    RequireDatabaseSeam("CopyDataToEZDB")
        .CopyFieldData(dbId, AssocDBFieldName, data_, SearchInstructions, InstructionData);
}

ezHTMLFormElement& ezHTMLFormElements::Add(const std::string& sHFEtype, bool bMultiLine,
                                           const std::string& sTagName, const std::string& id,
                                           const std::string& sElementName,
                                           const std::string& sAssocEZDBF) {
    auto element = std::make_unique<ezHTMLFormElement>();
    element->hfeType = sHFEtype;
    element->MultiLine = bMultiLine;
    element->TagName = sTagName;
    element->ID = id;
    element->SetElementName(sElementName);
    element->AssocDBFieldName = sAssocEZDBF;
    return Insert(id, std::move(element));
}

}  // namespace folia
