// The browser object's own history of the pages shown in its pane.
#include "browse/ly_browser_object.h"

#include <algorithm>

#include "browse/address_parts.h"
#include "browse/ezc_page_definitions.h"
#include "browse/ly_full_text_host.h"
#include "browse/ly_reading_order.h"
#include "dbpages/ez_result_paging.h"
#include "search/full_text_result_navigation.h"
#include "search/full_text_search.h"
#include "search/term_highlighter.h"
#include "spine/ez_spine.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/user_interface.h"

namespace folia {

// ---------------------------------------------------------------------------------------------
// History

void lyBrowserObject::RecordHistory(const std::string& value, const std::string& pageType,
                                    const std::string& anchor, std::optional<long> leftScrollTop) {
    bool leaf = pageType == "LEAF";
    history_.Record(
        {value, pageType, leaf ? spineName_ : std::string(), leaf ? anchor : std::string(), -1},
        leftScrollTop ? *leftScrollTop : PaneScrollTop());
    if (hooks_.recordHistory) hooks_.recordHistory(*this, value, pageType);
}

long lyBrowserObject::PaneScrollTop() const {
    return pane_ ? pane_->ScrollTop() : -1;
}

lyHistoryRevisits lyBrowserObject::Revisits() {
    lyHistoryRevisits r;
    r.showLeaf = [this](long id, const std::string& spine, const std::string& anchor) {
        if (!spine.empty() && (!spine_ || spineName_ != spine) && !spiSetupCurrent(spine))
            return false;
        if (!spine_) return false;
        ezLeafPtr leaf = spine_->AllLeaves().ItemByID(id);
        if (!leaf) return false;
        ShowLeaf(leaf, false, anchor);
        return true;
    };
    r.loadPage = [this](const std::string& path) { LoadPage(path); };
    r.loadAddress = [this](const std::string& address) {
        SetResultsActive(false);
        ignoreNextNav_ = true;
        NavigatePane(address);
    };
    r.scrollTop = [this] { return PaneScrollTop(); };
    r.restoreScroll = [this](long pixels) { pendingScrollTop_ = pixels; };
    r.goToEZCpage = [this](const std::string& def, bool fromTemp) {
        actionGoToEZCpage(def, fromTemp);
    };
    r.fullTextResultsPage = hooks_.fullTextResultsPage;
    if (!r.fullTextResultsPage) {
        // Returning to the results page rebuilds it: the temporary folder is emptied after
        // every page.
        r.fullTextResultsPage = [this] {
            std::string definition;
            try {
                definition = BuildResultsPage();
            } catch (const Error& e) {
                Tell(e.what());
            }
            if (!definition.empty()) ftsReturnCounter_ = 0;
            return definition;
        };
    }
    return r;
}

bool lyBrowserObject::HistoryBack() {
    if (mode_ == lyBrowserMode::PlugIn) {
        if (!pane_) return false;
        // The engine steps back through the pages the component chose; the step itself is not
        // a link for the component to answer.
        pluginSkip_ = true;
        pluginSkipTarget_.clear();
        GoBack();
        return true;
    }
    return history_.Back(Revisits());
}

bool lyBrowserObject::HistoryForward() {
    if (mode_ == lyBrowserMode::PlugIn) {
        if (!pane_) return false;
        // As back: answered by the component, the step would start a new page and lose the
        // engine's forward history.
        pluginSkip_ = true;
        pluginSkipTarget_.clear();
        GoForward();
        return true;
    }
    return history_.Forward(Revisits());
}

bool lyBrowserObject::HasHistory() const {
    return mode_ == lyBrowserMode::PlugIn || history_.HasHistory();
}

bool lyBrowserObject::HasForwardHistory() const {
    return mode_ == lyBrowserMode::PlugIn || history_.HasForwardHistory();
}

}  // namespace folia
