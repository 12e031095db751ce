#pragma once
// The annotation operations' view of a pane's page, done by small scripts in the page. The
// elements the reader draws (note markers, highlight marks) carry a "data-usg" attribute and are
// left out of source indexes, so that drawing never moves an anchor.

#include <QPoint>
#include <functional>

#include "browse/ly_annotation_page.h"

namespace folia::ui {

class WebEnginePane;

// What lies under a point of the page.
struct PagePoint {
    int32_t sourceIndex = -1;  // the element (the reader's own are left out); -1 when none
    int32_t noteID = 0;        // the note whose marker is there; 0 when none
};

class PageAnnotations : public lyAnnotationPage {
  public:
    explicit PageAnnotations(WebEnginePane* pane) : pane_(pane) {}

    // Any cursor but "auto" also keeps clicks from following links (a mode is on).
    void SetBodyCursor(const std::string& cursor) override;
    std::vector<int32_t> DrawNoteMarkers(const std::vector<std::pair<int32_t, int32_t>>& notes,
                                         const std::string& imageAddress, long marginLeft) override;
    std::optional<long> OffsetTop(int32_t sourceIndex) override;
    std::optional<lyElementBox> ElementBox(int32_t sourceIndex) override;
    std::optional<lyPageText> PageText() override;
    bool DrawHighlightMarks(const std::vector<std::pair<long, long>>& ranges) override;
    std::optional<int32_t> ElementAtMiddle() override;
    std::string Title() override;

    // What lies under the point (pane pixels); the answer comes later.
    void PointAt(const QPoint& at, std::function<void(PagePoint)> done);
    // Whether the page has a selection of some characters; the answer comes later.
    void HasSelection(std::function<void(bool)> done);
    void ClearSelection();

  private:
    WebEnginePane* pane_;
};

}  // namespace folia::ui
