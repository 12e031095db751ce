// The page-list client against the real host program: the sample component, components that
// crash or hang, hosts that answer garbage, and where components are looked up.
#include "plugins/page_list_client.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "plugins/page_list_lookup.h"
#include "support/error.h"

namespace folia::plugins {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

// The test components' folder comes first.
const bool kTestFolder = setenv("FOLIA_PAGELIST_PATH", FOLIA_TEST_COMPONENTS, 1) == 0;

std::string ComponentPath(const std::string& name) {
    EXPECT_TRUE(kTestFolder);
    return FindComponent(name, ComponentFolders());
}

// The message a call fails with ("" when it did not fail).
template <typename Call>
std::string FailureOf(Call&& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class SampleListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lib = dir.path() + "/library";
        dir.Write("library/list.cpl", "folder=pages\n");
        for (const char* page : {"b.htm", "a.htm", "c.html"})
            dir.Write(std::string("library/pages/") + page, "<html></html>");
        dir.Write("library/pages/notes.txt", "not a page");
    }
    TempDir dir;
    std::string lib;
};

TEST_F(SampleListTest, WalksThePagesOfItsFolderInOrder) {
    PageListClient list("samplelist", ComponentPath("samplelist"), HostProgram());
    list.Start(lib + "/list.cpl", "Name=Test\n", lib);
    EXPECT_EQ(list.FirstAddress(), lib + "/pages/a.htm");

    struct Step {
        std::string loaded;  // the page the pane has loaded before the link
        std::string link;
        lyPageListAnswer::Kind kind;
        std::string value;
    };
    const std::vector<Step> steps = {
        {"", "next", lyPageListAnswer::Address, lib + "/pages/b.htm"},
        {lib + "/pages/b.htm", "next", lyPageListAnswer::Address, lib + "/pages/c.html"},
        // At the end "next" stays on the last page; a query or fragment does not matter.
        {"file://" + lib + "/pages/c.html#top", "next", lyPageListAnswer::Address,
         lib + "/pages/c.html"},
        {"", "prev", lyPageListAnswer::Address, lib + "/pages/b.htm"},
        {"", "../pages/a.htm?x=1", lyPageListAnswer::Address, lib + "/pages/a.htm"},
        {"", "action:GO_HOME", lyPageListAnswer::Action, "GO_HOME"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.link);
        if (!step.loaded.empty()) list.PageLoaded(step.loaded);
        lyPageListAnswer answer = list.LinkClicked(step.link);
        EXPECT_EQ(answer.kind, step.kind);
        EXPECT_EQ(answer.value, step.value);
    }
    // A link the component has no answer for fails that call only.
    std::string failure = FailureOf([&] { list.LinkClicked("elsewhere.htm"); });
    EXPECT_TRUE(Contains(failure, "samplelist")) << failure;
    EXPECT_TRUE(Contains(failure, "elsewhere.htm")) << failure;
    list.PageLoaded(lib + "/pages/a.htm");
    EXPECT_EQ(list.LinkClicked("next").value, lib + "/pages/b.htm");
}

TEST_F(SampleListTest, AFolderWithoutPagesIsNamedWhenOpening) {
    dir.Write("library/empty.cpl", "folder=none\n");
    PageListClient list("samplelist", ComponentPath("samplelist"), HostProgram());
    std::string failure = FailureOf([&] { list.Start(lib + "/empty.cpl", "", lib); });
    EXPECT_TRUE(Contains(failure, "no HTML pages in the folder " + lib + "/none")) << failure;
}

TEST(MisbehavingComponent, IsStoppedWithAMessageNamingIt) {
    struct Case {
        std::string name;
        std::chrono::milliseconds limit;
        std::string says;
    };
    // The crash is a signal, or with a sanitizer's report an exit status or an abort.
    for (const Case& c : {Case{"crashing", 10s, "while answering the link \"next\""},
                          Case{"hanging", 300ms, "did not answer within 300 milliseconds"}}) {
        SCOPED_TRACE(c.name);
        PageListClient list(c.name, ComponentPath(c.name), HostProgram(), c.limit);
        // What the component prints does not disturb the answers.
        list.Start("/x.cpl", "", "/");
        EXPECT_EQ(list.FirstAddress(), "/first.htm");
        pid_t host = list.HostProcess();
        ASSERT_GT(host, 0);
        std::string failure = FailureOf([&] { list.LinkClicked("next"); });
        EXPECT_TRUE(Contains(failure, "The page-list component " + c.name)) << failure;
        EXPECT_TRUE(Contains(failure, c.says)) << failure;
        EXPECT_TRUE(Contains(failure, "the link \"next\"")) << failure;
        if (c.name == "crashing") {
            EXPECT_TRUE(Contains(failure, "stopped with signal") ||
                        Contains(failure, "ended with exit status"))
                << failure;
        }
        // The host is gone, and later calls say so at once.
        EXPECT_EQ(list.HostProcess(), 0);
        EXPECT_NE(kill(host, 0), 0);
        failure = FailureOf([&] { list.PageLoaded("/first.htm"); });
        EXPECT_TRUE(Contains(failure, "is not running")) << failure;
    }
}

// A host that writes these lines whatever it is asked, then waits.
std::string ScriptedHost(const TempDir& dir, const std::string& name,
                         const std::vector<std::string>& lines) {
    std::string script = "#!/bin/sh\n";
    for (const std::string& line : lines) script += "printf '%s\\n' '" + line + "'\n";
    script += "read request\nread request\nsleep 5\n";
    std::string path = dir.Write(name, script);
    chmod(path.c_str(), 0700);
    return path;
}

TEST(GarbageFromTheHost, StopsItWithAMessage) {
    TempDir dir;
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"not-json", {"{\"ok\":true}", "<html>"}, "an answer the reader cannot read"},
        {"no-ok", {"{\"ok\":true}", "{\"value\":\"/a.htm\"}"}, "an answer the reader cannot read"},
        {"bad-kind",
         {"{\"ok\":true}", "{\"ok\":true,\"kind\":7,\"value\":\"x\"}"},
         "unknown result kind 7"},
        {"value-not-text",
         {"{\"ok\":true}", "{\"ok\":true,\"kind\":0,\"value\":[1]}"},
         "an answer the reader cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageListClient list(c.name, "/nowhere.so", ScriptedHost(dir, c.name, c.lines), 2s);
        std::string failure = FailureOf([&] { list.LinkClicked("next"); });
        EXPECT_TRUE(Contains(failure, "The page-list component " + c.name)) << failure;
        EXPECT_TRUE(Contains(failure, c.says)) << failure;
        EXPECT_EQ(list.HostProcess(), 0);
    }
}

TEST(StartingAComponent, FailuresNameTheComponent) {
    TempDir dir;
    // A file that is not a shared library.
    std::string fake = dir.Write("fake.so", "not a library");
    std::string failure = FailureOf([&] { PageListClient("fake", fake, HostProgram()); });
    EXPECT_TRUE(
        Contains(failure, "The page-list component fake (" + fake + ") could not be loaded"))
        << failure;
    // A host program that does not exist.
    failure = FailureOf([&] { PageListClient("x", fake, dir.path() + "/no-host"); });
    EXPECT_TRUE(Contains(failure, "could not be started")) << failure;
    // A host that ends at once.
    std::string quits = dir.Write("quits", "#!/bin/sh\nexit 3\n");
    chmod(quits.c_str(), 0700);
    failure = FailureOf([&] { PageListClient("quits", fake, quits); });
    EXPECT_TRUE(Contains(failure, "ended with exit status 3 while loading")) << failure;
}

TEST(ComponentNames, OnlyPlainNamesAreTaken) {
    EXPECT_EQ(ComponentNameOf("samplelist.cpl"), "samplelist");
    EXPECT_EQ(ComponentNameOf("Page_List-2cpl"), "Page_List-2");
    for (const char* refused : {"../samplelist.cpl", "lib/samplelist.cpl", "/usr/lib/x.cpl",
                                "a\\b.cpl", "two words.cpl", ".cpl", "cpl", "..cpl", "x.y.cpl"}) {
        SCOPED_TRACE(refused);
        std::string failure = FailureOf([&] { ComponentNameOf(refused); });
        EXPECT_TRUE(Contains(failure, std::string("The start page ") + refused)) << failure;
    }
}

TEST(ComponentLookup, NeverLooksInThePublication) {
    TempDir dir;
    // A component inside the publication, beside the start page that names it.
    std::string lib = dir.path() + "/library";
    dir.Write("library/inside.cpl", "");
    dir.Write("library/inside.so", "whatever");
    std::vector<std::string> folders = ComponentFolders();
    for (const std::string& folder : folders) EXPECT_NE(folder, lib);
    EXPECT_EQ(folders.front(), FOLIA_TEST_COMPONENTS);
    std::string failure = FailureOf([&] { FindComponent("inside", folders); });
    EXPECT_TRUE(Contains(failure, "The page-list component inside (inside.so) is not installed"))
        << failure;
    EXPECT_TRUE(Contains(failure, FOLIA_TEST_COMPONENTS)) << failure;
    // The sample is found in the build tree's component folder.
    EXPECT_TRUE(Contains(ComponentPath("samplelist"), "/lib/folia/pagelist/samplelist.so"));
}

}  // namespace
}  // namespace folia::plugins
