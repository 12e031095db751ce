#pragma once
// Marks the last search's terms in the page a pane shows, by the term highlighter's rules: the
// page's text nodes are read, marked through the highlighter and replaced by the marked HTML.

namespace folia::ui {

class WebEnginePane;

// Marks the terms of the last full-text search in the pane's page with the project's highlight
// colours; returns the number of hits marked (0 when the page did not answer in time).
int MarkLastSearchInPage(WebEnginePane& pane);

}  // namespace folia::ui
