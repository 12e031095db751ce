#pragma once
// The window's side of a course publication: creates the course runtime for the pane that
// finds a "dmrroot" folder at launch, with what the window does for it (videos and web links
// opened outside, full-text search, term marking, toolbar captions, the page scripts' bridge).

#include <memory>
#include <string>

#include "browse/ly_browser_object.h"
#include "search/recent_searches.h"

namespace folia::ui {

class frmClient;

std::unique_ptr<lyScriptedRuntime> CreateCourseRuntime(frmClient& window, lyBrowserObject& browser);

// A menu entry of a course: submits the named form of the default pane's page (when named and
// present) and hands the link to the runtime.
void RunCourseMenuEntry(frmClient& window, const std::string& formName, const std::string& link);

// The recent searches and results of the course shown in the default pane (the runtime's rs_
// and res_ arrays); nullptr when the publication is not a course.
const SearchListSource* CourseSearchLists(frmClient& window);

}  // namespace folia::ui
