/*
 * Test doubles for the browser object's collaborators, all driven through public fields. The pane
 * fake records each navigation, command and scroll request, and answers queries from fields the
 * test sets beforehand. Deferred work, and optionally scroll-metric answers, wait in lists until
 * the test releases them, as an engine answering later would. The window, chooser and dialog fakes
 * log their calls and return scripted answers. The definitions fake serves definitions from an
 * in-memory map keyed by file path, and two free helpers set up the project folders and build
 * spine XML.
 */
#pragma once
// A scripted pane and in-memory page definitions for the browser object's tests.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "browse/ly_browser_object.h"
#include "browse/ly_page_definition.h"
#include "browse/ly_window_commands.h"
#include "browse/pane.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"

namespace folia::test {

class FakePane : public Pane {
  public:
    // Deferred work runs when the test says so, as after the engine's callback.
    void Defer(std::function<void()> work) override { deferred.push_back(std::move(work)); }
    // The list is moved out before running. Work that defers more work therefore lands in the
    // fresh list and waits for the next call, instead of being run now or disturbing the loop.
    void RunDeferred() {
        auto work = std::move(deferred);
        deferred.clear();
        for (auto& w : work) w();
    }
    void Navigate(const std::string& target) override { navigations.push_back(target); }
    void GoBack() override { ++backs; }
    void GoForward() override { ++forwards; }
    std::string CurrentAddress() const override { return address; }
    bool WaitReady() override { return ready; }
    std::optional<ActiveElementInfo> ActiveElement() override { return active; }
    std::optional<std::string> ElementProperty(const std::string& id,
                                               const std::string& property) override {
        // Properties are keyed as id, a dot, then the property name, for example "lnk.href". A
        // missing key answers nullopt.
        auto it = properties.find(id + "." + property);
        if (it == properties.end()) return std::nullopt;
        return it->second;
    }
    void ScrollIntoView(const std::string& id, std::function<void(bool)> done) override {
        scrolledTo.push_back(id);
        // The callback runs at once. It reports true only when the id is a key of `elementIds`;
        // the mapped value is ignored.
        done(elementIds.count(id) != 0);
    }
    bool AddBaseHref(const std::string&) override { return true; }
    bool SetBodyHTML(const std::string&) override { return true; }
    std::optional<ElementInfo> GetBodyElement() override { return std::nullopt; }
    std::optional<ElementInfo> FindElementBySourceIndex(long) override { return std::nullopt; }
    bool SetDeepestContent(long, const std::string&, bool) override { return true; }
    void ReadScrollMetrics(std::function<void(std::optional<ScrollMetrics>)> done) override {
        // When holding, the callback is stored unanswered, so the test can answer late or never.
        // Otherwise it is answered at once with `metrics`.
        if (holdScrollAnswers) {
            heldScrollAnswers.push_back(std::move(done));
        } else {
            done(metrics);
        }
    }
    void SetBodyScroll(bool show) override { bodyScroll.push_back(show); }
    void SetScrollTop(long pixels) override { scrollTops.push_back(pixels); }
    long ScrollTop() const override { return scrollTop; }
    void SetScrollBar(bool enabled, long maximum, long value) override {
        barEnabled = enabled;
        barMaximum = maximum;
        barValue = value;
    }
    long ViewHeight() const override { return viewHeight; }
    // Print and preview are logged as 6 and 7 into the same list as `ExecWB` commands. The entry
    // is pushed before the preview may throw, so a failed attempt still shows.
    void Print() override { commands.push_back(6); }
    void PrintPreview() override {
        commands.push_back(7);
        if (previewFails) throw std::runtime_error("no printer");
    }
    bool ExecWB(int command) override {
        commands.push_back(command);
        // With the default of 0, only a call of command 0 throws.
        if (command == failingCommand) throw Error("the command failed", 42, "pane");
        return true;
    }
    void FocusPane() override { ++focused; }
    void ShowFind() override { ++finds; }

    std::vector<std::function<void()>> deferred;
    std::vector<std::string> navigations;
    int backs = 0;
    int forwards = 0;
    std::string address;
    bool ready = true;
    // The default is an empty element rather than nullopt, so an active element is reported until
    // the test resets it.
    std::optional<ActiveElementInfo> active = ActiveElementInfo{};
    std::map<std::string, std::string> properties;
    std::map<std::string, int> elementIds;
    std::vector<std::string> scrolledTo;
    std::optional<ScrollMetrics> metrics;
    // The engine answers later: requests wait here until the test answers them.
    bool holdScrollAnswers = false;
    std::vector<std::function<void(std::optional<ScrollMetrics>)>> heldScrollAnswers;
    std::vector<bool> bodyScroll;
    std::vector<long> scrollTops;
    long scrollTop = 0;  // how far the shown page is scrolled
    bool barEnabled = false;
    // -1 means `SetScrollBar` has not been called.
    long barMaximum = -1;
    long barValue = -1;
    long viewHeight = 500;
    std::vector<int> commands;  // browser commands run (7 for the print preview)
    int focused = 0;
    int finds = 0;
    bool previewFails = false;  // the print preview throws
    int failingCommand = 0;     // ExecWB of this command throws folia::Error 42 from "pane"
};

// Records what the built-in actions ask of the window.
class FakeWindowCommands : public lyWindowCommands {
  public:
    void StartQuitTimer() override { Call("quit"); }
    void ShowAbout() override { Call("about"); }
    void ShowFullTextSearch() override { Call("search"); }
    void tsSwitchToolbarPosition() override { Call("position"); }
    void tsSwitchToolbarHide() override { Call("hide"); }
    void ShowManageNotes() override { Call("notes"); }
    void ShowManageBookmarks() override { Call("bookmarks"); }
    void ShowBookmarkAdded() override { Call("bookmarked"); }

    std::vector<std::string> calls;
    bool fails = false;  // every command throws std::runtime_error

  private:
    // The call is logged before throwing, so a failing command still appears in `calls`.
    void Call(const std::string& what) {
        calls.push_back(what);
        if (fails) throw std::runtime_error("window gone");
    }
};

// Answers the scroll set chooser with `answer` and notes how it was asked.
class FakeScrollSetChooser : public lyScrollSetChooser {
  public:
    // Each question is logged as current@top,left, for example "3@200,7".
    long zelGetScrollSet(long currentScrollSet, long top, long left) override {
        asked.push_back(std::to_string(currentScrollSet) + "@" + std::to_string(top) + "," +
                        std::to_string(left));
        return answer;
    }
    void ChooserPosition(int assocBrowserControlIndex, long& top, long& left) override {
        // For control index 2 this gives top 200 and left 7.
        top = 100 * assocBrowserControlIndex;
        left = 7;
    }
    long answer = 0;
    std::vector<std::string> asked;
};

// Answers the jump dialog from a list and notes how it was asked.
class FakeJumpDialog : public lyJumpDialog {
  public:
    std::string zelShow(const std::string& title, const std::string& label,
                        const std::string& defaultText) override {
        asked.push_back(title + "|" + label + "|" + defaultText);
        // Answers are consumed front first. Once they run out, every call returns an empty string.
        std::string answer = answers.empty() ? std::string() : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::string> answers;
    std::vector<std::string> asked;
};

struct FakeDefinitionData {
    std::string page;  // what ActualAssocPage gives
    std::string relativePath;
    std::string fileName;
    std::vector<lyLinkElement> links;
};

class FakeDefinition : public lyPageDefinition {
  public:
    FakeDefinition(std::string path, FakeDefinitionData data)
        : path_(std::move(path)), data_(std::move(data)) {}
    std::string FilePath() const override { return path_; }
    std::string ActualAssocPage() override { return data_.page; }
    std::string AssocHTMLRelativePath() const override { return data_.relativePath; }
    std::string AssocHTMLFileName() const override { return data_.fileName; }
    // The first link with that ID wins. The returned pointer points into this definition's own
    // data and lives as long as the definition.
    const lyLinkElement* LinkElement(const std::string& id) const override {
        for (const auto& link : data_.links) {
            if (link.ID == id) return &link;
        }
        return nullptr;
    }
    bool HasCustomLinks() const override {
        for (const auto& link : data_.links) {
            if (link.isCustomLink) return true;
        }
        return false;
    }

  private:
    std::string path_;
    FakeDefinitionData data_;
};

class FakeDefinitions : public lyPageDefinitions {
  public:
    // The path is logged before lookup, so failed opens show too. An unknown path gives nullptr,
    // and each open builds a new definition from a copy of the stored data.
    std::unique_ptr<lyPageDefinition> Open(const std::string& path) override {
        opened.push_back(path);
        auto it = definitions.find(path);
        if (it == definitions.end()) return nullptr;
        return std::make_unique<FakeDefinition>(path, it->second);
    }
    std::unique_ptr<lyPageDefinition> Empty() override {
        return std::make_unique<FakeDefinition>("", FakeDefinitionData{});
    }

    std::map<std::string, FakeDefinitionData> definitions;
    std::vector<std::string> opened;
};

// Makes the project "Demo" with its library and temporary folders under root current, starting
// with startupFile; its search page is search.ezc.
inline ProjectSettings UseTestProject(const std::string& root, const std::string& startupFile) {
    ProjectSettings project;
    project.Name = "Demo";
    project.RootFolder = root;
    project.LibraryFolder = root + "/library";
    project.TempFolder = root + "/tempfiles";
    project.StartupFile = startupFile;
    project.SearchPage = "search.ezc";
    CreateFolder(project.LibraryFolder);
    CreateFolder(project.TempFolder);
    SetCurrentProject(project);
    return project;
}

// One leaf of a spine file, its pages in the "pages" folder.
struct SpineLeaf {
    // `id` is written as both the array index and the leaf ID, and `key` as both the key and the
    // name.
    int id;
    std::string key;
    std::string page;
    bool hidden = false;
    bool isDefault = false;
    std::string elementId = "sec";
};

// A spine file named "Book" holding the leaves in this order; its pages are stored enciphered
// when `enciphered`.
inline std::string SpineXml(const std::vector<SpineLeaf>& leaves, bool enciphered = false) {
    // The cipher flag is written as the text "True" or "False", the same form as the default and
    // hidden flags.
    std::string xml = "<ezSpineNormal><ezsName>Book</ezsName><ezsEnc>" +
                      std::string(enciphered ? "True" : "False") + "</ezsEnc><ezsLeaves>";
    for (const auto& l : leaves) {
        std::string id = std::to_string(l.id);
        // Every leaf gets the relative root "pages", so its page is looked up under that folder.
        xml += "<ezLeaf><ezLeafArrayIndex>" + id + "</ezLeafArrayIndex><ezLeafID>" + id +
               "</ezLeafID><ezLeafKey>" + l.key + "</ezLeafKey><ezLeafName>" + l.key +
               "</ezLeafName><ezLeafPageElementID>" + l.elementId +
               "</ezLeafPageElementID><ezLeafPageName>" + l.page +
               "</ezLeafPageName><ezLeafRelativeRoot>pages</ezLeafRelativeRoot><ezLeafDefault>" +
               (l.isDefault ? "True" : "False") + "</ezLeafDefault><ezLh>" +
               (l.hidden ? "True" : "False") + "</ezLh></ezLeaf>";
    }
    return xml + "</ezsLeaves></ezSpineNormal>";
}

}  // namespace folia::test
