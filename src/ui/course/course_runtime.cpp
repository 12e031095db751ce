/*
 * Builds the course runtime for a browser object by filling its hooks with what the window and
 * pane do, then installs the page bridge on the pane. The hooks capture the pane pointer by value
 * and the window by reference, so the window must outlive the runtime. RunCourseMenuEntry and
 * CourseSearchLists both reach the runtime through the window's default browser object.
 */
#include "ui/course/course_runtime.h"

#include <QUrl>

#include "runtime/dmr_client_runtime.h"
#include "search/full_text_search.h"
#include "support/debug_log.h"
#include "support/user_folders.h"
#include "support/user_interface.h"
#include "ui/course/course_bridge.h"
#include "ui/frm_client.h"
#include "ui/frm_wait.h"
#include "ui/ts_command_bars.h"

namespace folia::ui {

std::unique_ptr<lyScriptedRuntime> CreateCourseRuntime(frmClient& window,
                                                       lyBrowserObject& browser) {
    // If the browser is not a WebEnginePane, pane is null. The hooks that need it then do nothing,
    // and no bridge is installed.
    auto* pane = dynamic_cast<WebEnginePane*>(browser.WebBrowser());
    dmrRuntimeHooks hooks;
    // Videos and outside addresses open only from the reader's own click on the link.
    hooks.openFile = [pane](const std::string& path) {
        if (pane) pane->OpenMediaOutside(path);
    };
    hooks.openExternal = [pane](const std::string& address) {
        if (pane) pane->OpenOutside(QUrl(QString::fromStdString(address)));
    };
    hooks.fullTextSearch = [&window](const std::string& criteria) {
        // A course has no spine, so a full-text index comes only from another part of the
        // window; without a usable one the runtime searches the course itself.
        const FullTextSearch& search = FullTextSearchComponent();
        if (!search.SearchInitialised || search.IndexLoadState == kIndexFailed) return false;
        window.RunFullTextSearch(criteria);
        return true;
    };
    hooks.markTerm = [pane](const std::string& term, const std::string& className) {
        if (pane) MarkCourseTerm(*pane, term, className);
    };
    hooks.setToolbarCaption = [&window](const std::string& key, const std::string& caption) {
        if (!window.CommandBars()) return;
        // Every button with this key and an action gets the caption, so buttons sharing a key are
        // all renamed.
        for (tsCommandBars::Button& button : window.CommandBars()->Buttons()) {
            if (button.key == key && button.action) {
                button.action->setText(QString::fromStdString(caption));
            }
        }
    };
    hooks.updateToolbar = [&window] {
        if (window.Toolbar()) window.Toolbar()->update();
    };
    hooks.setWindowCaption = [&window](const std::string& caption) {
        window.setWindowTitle(QString::fromStdString(caption));
    };
    hooks.setWaitWord = [](const std::string& word) { frmWait::WaitText() = word; };

    dmrRuntimeOptions options;
    options.mediaRoots = {"/media", "/run/media", "/mnt"};
    options.dataFolder = UserFolders::FromEnvironment().data;
    auto runtime = std::make_unique<dmrClientRuntime>(browser, std::move(hooks), options);
    if (pane) dmrPageBridge::Install(*runtime, *pane);
    return runtime;
}

void RunCourseMenuEntry(frmClient& window, const std::string& formName, const std::string& link) {
    lyBrowserObject* main = window.DefaultBrowserObject();
    if (!main || !main->Runtime()) {
        DebugLog("Menu entry " + link + " navigates a course, which this publication is not");
        return;
    }
    // The form name is put into the script as a quoted string with its double quotes removed, so
    // my"form is looked up as "myform" in document.forms. A missing form, or one without
    // requestSubmit, is left alone.
    if (!formName.empty()) {
        if (auto* pane = dynamic_cast<WebEnginePane*>(main->WebBrowser())) {
            // The form's own submit handlers decide what its submission does.
            pane->RunScript(QStringLiteral("(function (f) { if (f && f.requestSubmit) "
                                           "f.requestSubmit(); })(document.forms[%1])")
                                .arg(QString::fromUtf8(
                                    QByteArray("\"") +
                                    QByteArray::fromStdString(formName).replace('"', "") + "\"")));
        }
    }
    bool cancel = false;
    main->Runtime()->DMRnavigate(link, cancel);
}

const SearchListSource* CourseSearchLists(frmClient& window) {
    lyBrowserObject* main = window.DefaultBrowserObject();
    // The result is null when there is no default browser object or when its runtime is not a
    // dmrClientRuntime.
    return main ? dynamic_cast<const dmrClientRuntime*>(main->Runtime()) : nullptr;
}

}  // namespace folia::ui
