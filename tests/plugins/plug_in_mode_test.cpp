// A browser object in plug-in mode with the programs' factory: the sample publication walked
// through the sample component in its host, and components that cannot serve it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browse/browse_fakes.h"
#include "browse/ly_browser_object.h"
#include "common/test_support.h"
#include "plugins/page_list_client.h"
#include "startup/project_settings.h"

namespace folia::plugins {
namespace {

using test::FakeDefinitions;
using test::FakePane;
using test::RecordingUserInterface;
using test::TempDir;

class PlugInModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("FOLIA_PAGELIST_PATH", FOLIA_TEST_COMPONENTS, 1);
        RegisterPageListComponents();
    }
    void TearDown() override { SetPageListFactory(nullptr); }

    // Launches a publication in root with that start page.
    void Launch(const std::string& root, const std::string& startPage) {
        ProjectSettings project;
        project.Name = "Sample Page List";
        project.RootFolder = root;
        project.LibraryFolder = root + "/library";
        project.TempFolder = temp.path();
        project.StartupFile = startPage;
        SetCurrentProject(project);
        browser = std::make_unique<lyBrowserObject>(std::make_shared<FakeDefinitions>(), ui);
        browser->SetWebBrowser(&pane);
        browser->LaunchProject();
    }

    // Follows the link with that href on the page shown.
    void Follow(const std::string& href) {
        std::string url = pane.navigations.back();
        url = url.substr(0, url.rfind('/') + 1) + href;
        EXPECT_EQ(browser->BeforeNavigate(url), NavigationVerdict::Examine);
        pane.active = ActiveElementInfo{"", "A", "<a href=\"" + href + "\">x</a>"};
        browser->ExamineNavigation(url);
    }

    // Lets the pane load the page the object navigated to last.
    void Load() {
        const std::string& page = pane.navigations.back();
        EXPECT_EQ(browser->BeforeNavigate(page), NavigationVerdict::Proceed);
        browser->NavigateComplete(page);
    }

    TempDir temp;
    RecordingUserInterface ui;
    FakePane pane;
    std::unique_ptr<lyBrowserObject> browser;
};

TEST_F(PlugInModeTest, TheSamplePublicationIsWalkedThroughItsComponent) {
    const std::string root = std::string(FOLIA_SAMPLES) + "/pagelist/publication";
    const std::string pages = root + "/library/pages/";
    Launch(root, "samplelist.cpl");
    ASSERT_NE(browser->PageList(), nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    ASSERT_EQ(pane.navigations, std::vector<std::string>{pages + "01-tides.htm"});
    Load();
    Follow("next");
    EXPECT_EQ(pane.navigations.back(), pages + "02-reeds.htm");
    Load();
    Follow("next");
    Load();
    Follow("next");
    EXPECT_EQ(pane.navigations.back(), pages + "03-herons.htm");
    Load();
    Follow("prev");
    EXPECT_EQ(pane.navigations.back(), pages + "02-reeds.htm");
    Load();
    Follow("action:GO_HOME");
    EXPECT_EQ(pane.navigations.back(), pages + "01-tides.htm");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
}

TEST_F(PlugInModeTest, AComponentThatFailsLeavesTheReaderRunning) {
    TempDir pub;
    pub.Write("library/pages/a.htm", "<html></html>");
    // A component inside the publication is never looked for there.
    pub.Write("library/inside.so", "whatever");
    struct Case {
        std::string startPage;
        std::string says;
    };
    for (const Case& c : {Case{"inside.cpl",
                               "The page-list component inside (inside.so) is not "
                               "installed"},
                          Case{"../x.cpl", "The start page ../x.cpl does not name"},
                          Case{"crashing.cpl", "The page-list component crashing "}}) {
        SCOPED_TRACE(c.startPage);
        ui.messages.clear();
        pane.navigations.clear();
        Launch(pub.path(), c.startPage);
        EXPECT_EQ(browser->Mode(), lyBrowserMode::PlugIn);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_NE(ui.messages[0].text.find(c.says), std::string::npos) << ui.messages[0].text;
        EXPECT_TRUE(pane.navigations.empty());
    }
    // The stopped component is not asked again: each link says so.
    ui.messages.clear();
    browser->ExamineNavigation(pub.path() + "/library/pages/a.htm");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("crashing is not running"), std::string::npos)
        << ui.messages[0].text;
}

}  // namespace
}  // namespace folia::plugins
