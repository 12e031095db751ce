// What menu entries, toolbar buttons and built-in actions run in the main window.

#include "commands/menu_item_key.h"
#include "commands/ts_run_menu_item.h"
#include "startup/project_settings.h"
#include "support/debug_log.h"
#include "ui/course/course_runtime.h"
#include "ui/frm_about.h"
#include "ui/frm_client.h"

namespace folia::ui {

void frmClient::RunMenuItem(const std::string& key) {
    if (!menuSettings_) return;
    tsMenuRun run = ResolveMenuItem(*menuSettings_, key);
    lyBrowserObject* main = DefaultBrowserObject();
    switch (run.Operation) {
        case tsMenuOperation::BuiltIn:
            DoBuiltInAction(run.Data1);
            break;
        case tsMenuOperation::LoadSpineAndLeaf:
            if (main) main->actionLoadSpineAndLeaf(run.Data1, run.Data2);
            break;
        case tsMenuOperation::SubmitFormThenNavigate:
        case tsMenuOperation::RuntimeNavigate:
            RunCourseMenuEntry(*this, run.FormName, run.Data1);
            break;
        case tsMenuOperation::None:
            break;
    }
}

void frmClient::DoBuiltInAction(const std::string& code) {
    if (lyBrowserObject* main = DefaultBrowserObject()) main->DoBuiltInAction(code);
    // History steps change no page load's button states when they do not move.
    EnableDisableButtons();
}

void frmClient::StartQuitTimer() {
    tmrQuit_.start();
}

void frmClient::ShowAbout() {
    (new frmAbout(this))->show();
}

}  // namespace folia::ui
