#pragma once
// One browser pane as the browser object sees it. The window implements it on the HTML engine;
// the tests implement it with a scripted fake.
//
// Navigation targets are local paths ("/lib/page.htm", optionally followed by "?query" or
// "#fragment") or absolute URLs ("https://...", "mailto:..."). Every navigation the engine is
// about to perform reaches the browser object's BeforeNavigate first, in the same form.
//
// Queries and edits of the live page are bounded: they wait for the engine by letting pending
// window events run, and give up after the pane's time limit. A query that gave up or found
// nothing answers with an empty optional or false; WaitReady tells which.

#include <functional>
#include <optional>
#include <string>

namespace folia {

// The browser object's answer to a navigation the engine is about to perform. The engine needs
// the answer at once; a navigation whose decision needs the page (its active element) is
// cancelled and examined afterwards, and issued again when it should proceed.
enum class NavigationVerdict { Proceed, Cancel, Examine };

// The focused element of the shown document (document.activeElement).
struct ActiveElementInfo {
    std::string id;
    std::string tagName;  // upper case, as the DOM reports it
    std::string outerHTML;
};

// One element of the shown document, addressed by its source index (position in document.all).
struct ElementInfo {
    long sourceIndex = -1;
    std::string id;
    std::string tagName;
    std::string innerText;
};

// What the custom scroll bar needs of the shown document (pixels).
struct ScrollMetrics {
    long scrollHeight = 0;
    long scrollTop = 0;
};

class Pane {
  public:
    virtual ~Pane() = default;

    // Runs work once the engine's current callback has returned: BeforeNavigate must answer at
    // once, so what a cancelled navigation leads to runs afterwards.
    virtual void Defer(std::function<void()> work) = 0;
    // Starts a navigation; it reaches BeforeNavigate like any other.
    virtual void Navigate(const std::string& target) = 0;
    // Steps in the engine's own history.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    // The address of the shown document, in the form navigations are reported in.
    virtual std::string CurrentAddress() const = 0;

    // Waits until the shown document has finished loading (ready state "complete"). False when
    // the time limit passed first.
    virtual bool WaitReady() = 0;

    // The focused element; empty when the engine did not answer in time.
    virtual std::optional<ActiveElementInfo> ActiveElement() = 0;

    // Reads a property ("value", "checked" ...) of the element with the given id as text
    // (booleans as "true"/"false"); empty when there is no such element.
    virtual std::optional<std::string> ElementProperty(const std::string& id,
                                                       const std::string& property) = 0;
    // Brings the element with the given id into view; `done` learns whether the page has one.
    // The engine answers later (or at once), so a page step does not wait for it.
    virtual void ScrollIntoView(const std::string& id, std::function<void(bool)> done) = 0;

    // Live-page helpers.
    // Appends a BASE element with the address to the document's HEAD.
    virtual bool AddBaseHref(const std::string& address) = 0;
    // Replaces the BODY's inner HTML; false when the document has no BODY.
    virtual bool SetBodyHTML(const std::string& html) = 0;
    // The BODY element (source index, tag, text), or empty when there is none.
    virtual std::optional<ElementInfo> GetBodyElement() = 0;
    // The element at that position of document.all, or empty.
    virtual std::optional<ElementInfo> FindElementBySourceIndex(long sourceIndex) = 0;
    // Writes text into the innermost last element of the element at sourceIndex: descends
    // through last children while the last child is not a text node, then sets its inner HTML
    // (asHTML) or inner text.
    virtual bool SetDeepestContent(long sourceIndex, const std::string& text, bool asHTML) = 0;

    // Hands the BODY's scroll height and position to `done` when the page answers (empty when
    // there is no document). Requests are answered in the order they were made.
    virtual void ReadScrollMetrics(std::function<void(std::optional<ScrollMetrics>)> done) = 0;
    // Shows or hides the engine's own scroll bar (the BODY's "scroll" attribute).
    virtual void SetBodyScroll(bool show) = 0;
    virtual void SetScrollTop(long pixels) = 0;
    // How far the shown document is scrolled from its top (pixels), as last reported by the
    // engine; 0 when it is not scrolled or there is no document.
    virtual long ScrollTop() const = 0;
    // The pane's own scroll bar beside the page (vscStandard), in units of 100 pixels, and the
    // height of the page area in pixels.
    virtual void SetScrollBar(bool enabled, long maximum, long value) = 0;
    virtual long ViewHeight() const = 0;

    // Printing: the print dialog, and the print preview.
    virtual void Print() = 0;
    virtual void PrintPreview() = 0;
    // A browser command on the shown document: print 6, page setup 8, copy 12, select all 17.
    // False when the pane has no such command.
    virtual bool ExecWB(int command) = 0;
    // Gives the keyboard focus to the page.
    virtual void FocusPane() = 0;
    // Opens the pane's find-in-page box.
    virtual void ShowFind() = 0;
};

}  // namespace folia
