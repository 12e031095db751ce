#pragma once
// The result renderer: turns a window of records into an HTML file in the temporary folder,
// laid out by the results page of a page definition (its "ezParentRepeat" element repeated once
// per record, with the result cells filled in).

#include <libxml/tree.h>

#include <memory>
#include <string>

namespace folia {

class ezcObject;
class ezdbSources;
class ezRecordset;
class ezResultCell;
class ezHtmlDocument;
class UserInterface;

// A page's path relative to its root folder from a relative folder written with or without a
// leading "\" (empty for the root itself) and a file name.
std::string RelativePagePath(const std::string& relativePath, const std::string& fileName);

// An absolute path written as the path of a file URL: every byte other than letters, digits,
// "/", "-", ".", "_" and "~" is percent-escaped ("/a b#1" gives "/a%20b%231").
std::string FileUrlPath(const std::string& path);

// The currency format of the user's locale (symbol, thousands separators unless noComma, two
// decimals); text that is not a number is returned unchanged.
std::string FormatAsCurrency(const std::string& value, bool noComma);

class ezResult {
  public:
    // ui shows the wait window (may be null). The config folder holds the placeholder picture
    // dummy.gif; sources give the image sets (the program's own when null).
    explicit ezResult(UserInterface* ui = nullptr, std::string configFolder = {},
                      ezdbSources* sources = nullptr);

    void Initialize(std::shared_ptr<ezcObject> ezcObjectIN, std::shared_ptr<ezRecordset> records);
    const std::shared_ptr<ezcObject>& ezcObjectInUse() const { return definition_; }
    const std::shared_ptr<ezRecordset>& Recordset() const { return records_; }

    // Renders records lFirstResult (0 means 1) to lFirstResult + lResultsPerPage - 1 (all when
    // lResultsPerPage is 0) with sMessage before the header; returns the generated file's path.
    // Throws folia::Error naming the results page when it cannot be read, lacks the element
    // "ezParentRepeat" or a cell's placeholder, or names an unknown image set or column.
    std::string GetOutput(long lResultsPerPage, long lFirstResult, const std::string& sMessage);
    // All records as a plain table; returns the generated file's path.
    std::string GetBasicOutput();

  private:
    void FillCell(ezHtmlDocument& doc, xmlNodePtr container, const ezResultCell& cell,
                  const std::string& pagePath);
    std::string ImageMarkup(const ezResultCell& cell);

    UserInterface* ui_;
    std::string configFolder_;
    ezdbSources* sources_;
    std::shared_ptr<ezcObject> definition_;
    std::shared_ptr<ezRecordset> records_;
};

}  // namespace folia
