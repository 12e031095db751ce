#pragma once
// A page-list component run in a host process of its own: every call is one JSON line to the
// host and one back, within a time limit. A component that crashes, hangs or answers what cannot
// be read is stopped, and the call throws folia::Error naming the component; the reader goes on.

#include <sys/types.h>
#include <chrono>
#include <string>

#include "browse/ly_page_list_component.h"

namespace folia::plugins {

class PageListClient : public lyPageListComponent {
  public:
    // Starts hostProgram on the component at componentPath (named name in messages) and waits
    // for it to say the component loaded. Throws folia::Error when it cannot be started or the
    // component does not load.
    PageListClient(std::string name, const std::string& componentPath,
                   const std::string& hostProgram,
                   std::chrono::milliseconds timeLimit = std::chrono::seconds(10));
    ~PageListClient() override;
    PageListClient(const PageListClient&) = delete;
    PageListClient& operator=(const PageListClient&) = delete;

    void Start(const std::string& startPagePath, const std::string& settings,
               const std::string& libraryFolder) override;
    std::string FirstAddress() override;
    lyPageListAnswer LinkClicked(const std::string& linkText) override;
    void PageLoaded(const std::string& address) override;

    // The host's process id while it runs (0 once it was stopped).
    pid_t HostProcess() const { return pid_; }

  private:
    // Sends one request (a JSON object as text) and returns the host's answer (its "ok" true),
    // as JSON text; throws after stopping the host when it fails.
    std::string Call(const std::string& request, const std::string& what);
    std::string ReadLine(const std::string& what);
    [[noreturn]] void Broken(const std::string& why);
    void Stop();

    std::string name_;
    std::chrono::milliseconds timeLimit_;
    pid_t pid_ = 0;
    int socket_ = -1;
    std::string buffer_;
    // Why the host was stopped ("" while it runs).
    std::string broken_;
};

// The time limit of each call: the reader setting "PageList"/"TimeLimitSeconds" (default 5).
std::chrono::milliseconds PageListTimeLimit();

// Sets the factory of the core to page-list components run by PageListClient, each call within
// PageListTimeLimit() (the programs call this once at start).
void RegisterPageListComponents();

}  // namespace folia::plugins
