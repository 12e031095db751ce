// The browser object's custom scroll bar and scroll sets: what the up and down buttons beside
// the pane jump by.

#include <cmath>

#include "browse/ly_browser_object.h"
#include "browse/ly_full_text_host.h"
#include "search/full_text_result_navigation.h"
#include "search/full_text_search.h"
#include "startup/project_settings.h"
#include "support/files.h"

namespace folia {

namespace {

long RoundHalfEvenDiv(double value) {
    return static_cast<long>(std::nearbyint(value));
}

}  // namespace

lyScrollRange ScrollBarRange(long scrollHeight, long scrollTop, long visibleHeight) {
    lyScrollRange range;
    scrollHeight = ClampToZero(scrollHeight);
    scrollTop = ClampToZero(scrollTop);
    if (visibleHeight > scrollHeight) return range;
    // Rounded to the nearest whole number, halves to even (the default rounding mode).
    long maximum = RoundHalfEvenDiv(scrollHeight / 100.0 - visibleHeight / 100.0);
    // A page that fits the pane (the engine reports at least the pane's height) leaves the bar
    // nothing to scroll: it stays disabled.
    if (maximum <= 0) return range;
    range.enabled = true;
    range.maximum = maximum;
    range.value = RoundHalfEvenDiv(scrollTop / 100.0);
    return range;
}

namespace {

constexpr long kScrollByPage = 0;
constexpr long kScrollBySection = 1;
constexpr long kScrollBySearchResult = 2;

}  // namespace

void lyBrowserObject::initScrollFunctions() {
    scrollBusy_ = true;
    // With the engine's own scroll bar kept, the pane's bar stays unused (and the flag set).
    if (CurrentProject().ScrollSetDoNotUseCustom || !pane_) return;
    pane_->SetScrollBar(false, 0, 0);
    // The bar is set when the page answers; a later page's request supersedes this one, and an
    // answer that comes after the browser object is gone is dropped.
    long request = ++scrollRequest_;
    std::weak_ptr<bool> alive = alive_;
    pane_->ReadScrollMetrics([this, request, alive](std::optional<ScrollMetrics> metrics) {
        if (alive.expired() || request != scrollRequest_ || !pane_) return;
        if (metrics) {
            pane_->SetBodyScroll(false);
            lyScrollRange range =
                ScrollBarRange(metrics->scrollHeight, metrics->scrollTop, pane_->ViewHeight());
            pane_->SetScrollBar(range.enabled, range.maximum, range.value);
        }
        scrollBusy_ = false;
    });
}

void lyBrowserObject::ScrollBroswer(long value) {
    if (scrollBusy_ || !pane_) return;
    pane_->SetScrollTop(value * 100);
    pane_->FocusPane();
}

void lyBrowserObject::ShowScrollBar(bool show) {
    if (pane_) pane_->SetBodyScroll(show);
}

void lyBrowserObject::DestroyIEScrollBar() {
    // The pane leaves a document without a BODY alone.
    if (pane_) pane_->SetBodyScroll(false);
}

void lyBrowserObject::DoScrollSet() {
    if (!scrollSetChooser_) return;
    long top = 0;
    long left = 0;
    scrollSetChooser_->ChooserPosition(assocIndex_, top, left);
    long chosen = scrollSetChooser_->zelGetScrollSet(scrollSet_, top, left);
    if (chosen >= kScrollByPage && chosen <= kScrollBySearchResult) scrollSet_ = chosen;
}

void lyBrowserObject::DoScrollSetUp() {
    switch (scrollSet_) {
        case kScrollByPage:
            actionMoveInSpine("prevPage");
            break;
        case kScrollBySection:
            actionMoveInSpine("prev");
            break;
        case kScrollBySearchResult:
            actionGotoPreviousFullTextResult(*fullTextHost_, FullTextSearchComponent());
            break;
        default:
            break;
    }
}

void lyBrowserObject::DoScrollSetDown() {
    switch (scrollSet_) {
        case kScrollByPage:
            actionMoveInSpine("nextPage");
            break;
        case kScrollBySection:
            actionMoveInSpine("next");
            break;
        case kScrollBySearchResult:
            actionGotoNextFullTextResult(*fullTextHost_, FullTextSearchComponent());
            break;
        default:
            break;
    }
}

}  // namespace folia
