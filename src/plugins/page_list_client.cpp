/*
 * Runs a page-list component through a host program over a Unix socket pair, one JSON request line
 * out and one answer line back per call. The constructor spawns the host with the socket as its
 * standard input and output, then reads its first line. Every call after that goes through Call,
 * which sends the request and reads the answer with ReadLine, each within the time limit. A broken
 * exchange goes through Broken, which kills the host, records why in broken_ and throws, so each
 * later call throws at once. An answer with ok false only throws and leaves the host running.
 */
#include "plugins/page_list_client.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "plugins/page_list_lookup.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/reader_settings.h"

// posix_spawn gets this so the host inherits the reader's environment.
extern char** environ;

namespace folia::plugins {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// An answer longer than this is not a page-list answer.
constexpr size_t kLineLimit = 1 << 20;

// Gives poll the milliseconds left, never negative: once the deadline has passed, poll gets 0,
// returns at once with nothing ready, and the caller treats that as a timeout.
int Remaining(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// For messages: 1000 ms gives "1 second", 5000 ms gives "5 seconds", 1500 ms gives "1500
// milliseconds".
std::string Seconds(std::chrono::milliseconds limit) {
    long ms = static_cast<long>(limit.count());
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    return std::to_string(ms) + " milliseconds";
}

// A killed host is described by its signal number with strsignal's name for it; a normal end is
// described by its exit status.
std::string ExitDescription(int status) {
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        const char* what = strsignal(sig);
        return "stopped with signal " + std::to_string(sig) +
               (what ? std::string(" (") + what + ")" : "");
    }
    if (WIFEXITED(status)) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

}  // namespace

PageListClient::PageListClient(std::string name, const std::string& componentPath,
                               const std::string& hostProgram, std::chrono::milliseconds timeLimit)
    : name_(std::move(name)), timeLimit_(timeLimit) {
    int pair[2];
    // SOCK_CLOEXEC keeps the reader's end out of other children. The host's copy survives because
    // dup2 onto 0 and 1 clears close-on-exec there.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw Error("The page-list component " + name_ +
                    " could not be started: " + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    // The host gets none of the reader's other files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string host = hostProgram;
    std::string component = componentPath;
    char* argv[] = {host.data(), component.data(), nullptr};
    int rc = posix_spawn(&pid_, host.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    // The reader's copy of the host's end was closed just before this, so when the host ends, recv
    // sees end of file instead of waiting on a copy the reader still holds.
    socket_ = pair[0];
    if (rc != 0) {
        ::close(socket_);
        socket_ = -1;
        pid_ = 0;
        throw Error("The page-list component " + name_ +
                    " could not be started: the host program " + hostProgram + " did not run (" +
                    std::strerror(rc) + ").");
    }
    json hello = json::parse(ReadLine("loading"), nullptr, false);
    if (hello.is_discarded() || !hello.is_object())
        Broken("gave an answer the reader cannot read while loading");
    // A component that did not load is stopped without Broken, so the message names its path and
    // nothing goes to the debug log.
    if (hello.value("ok", false) != true) {
        std::string why = hello.value("error", std::string("it did not load"));
        Stop();
        broken_ = why;
        throw Error("The page-list component " + name_ + " (" + componentPath +
                    ") could not be loaded: " + why);
    }
}

PageListClient::~PageListClient() {
    if (pid_ == 0) return;
    // Asked to close, a well-behaved host ends at once; one that does not is stopped.
    const std::string request = "{\"call\":\"close\"}\n";
    // MSG_DONTWAIT keeps a host that reads nothing from blocking the destructor, and MSG_NOSIGNAL
    // avoids SIGPIPE if it has gone. A short send skips the wait and goes straight to Stop.
    if (send(socket_, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
        static_cast<ssize_t>(request.size())) {
        // Polls every 5 ms for up to 500 ms; a host still running then keeps pid_ set, and Stop
        // kills it.
        auto deadline = Clock::now() + std::chrono::milliseconds(500);
        int status = 0;
        while (Clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    Stop();
}

void PageListClient::Stop() {
    if (pid_ != 0) {
        // SIGKILL cannot be caught, so the blocking waitpid returns, and it reaps the process so
        // no zombie remains.
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

// The host is stopped first, so after the throw pid_ is 0 and each later Call throws with broken_
// as the reason.
void PageListClient::Broken(const std::string& why) {
    Stop();
    broken_ = why;
    std::string message =
        "The page-list component " + name_ + " " + why + ". It was stopped; the reader stays open.";
    DebugLog(message);
    throw Error(message);
}

std::string PageListClient::ReadLine(const std::string& what) {
    // One deadline covers the whole line, however many chunks it comes in, so a host that trickles
    // bytes still times out.
    auto deadline = Clock::now() + timeLimit_;
    for (;;) {
        size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        // This is checked only while no newline is buffered, so a line is refused once more than 1
        // MiB has come without one.
        if (buffer_.size() > kLineLimit) Broken("gave an answer far too long while " + what);
        pollfd p{socket_, POLLIN, 0};
        int ready = poll(&p, 1, Remaining(deadline));
        // An interrupted poll is retried with the time left, not with a fresh limit.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            Broken("did not answer within " + Seconds(timeLimit_) + " while " + what);
        }
        char chunk[4096];
        ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            buffer_.append(chunk, static_cast<size_t>(n));
            continue;
        }
        // The host closed its end: it has ended, or is about to.
        int status = 0;
        bool reaped = false;
        auto grace = Clock::now() + std::chrono::milliseconds(500);
        while (!(reaped = waitpid(pid_, &status, WNOHANG) == pid_) && Clock::now() < grace)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (reaped) pid_ = 0;
        Broken((reaped ? ExitDescription(status) : std::string("closed its connection")) +
               " while " + what);
    }
}

std::string PageListClient::Call(const std::string& request, const std::string& what) {
    if (pid_ == 0) {
        throw Error("The page-list component " + name_ + " is not running (earlier it " + broken_ +
                    ").");
    }
    std::string line = request + "\n";
    // This deadline covers only sending; ReadLine starts its own, so one call can take up to twice
    // the limit.
    auto deadline = Clock::now() + timeLimit_;
    size_t sent = 0;
    while (sent < line.size()) {
        pollfd p{socket_, POLLOUT, 0};
        int ready = poll(&p, 1, Remaining(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0)
            Broken("did not take a request within " + Seconds(timeLimit_) + " while " + what);
        ssize_t n =
            send(socket_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        // EAGAIN after POLLOUT means the buffer filled between the two calls, so the loop polls
        // again under the same deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0)
            Broken("could not be reached (" + std::string(std::strerror(errno)) + ") while " +
                   what);
        sent += static_cast<size_t>(n);
    }
    std::string answer = ReadLine(what);
    json reply = json::parse(answer, nullptr, false);
    if (reply.is_discarded() || !reply.is_object() || !reply.contains("ok") ||
        !reply["ok"].is_boolean()) {
        Broken("gave an answer the reader cannot read while " + what);
    }
    // ok false is the component's own failure, not a broken exchange, so the call throws but the
    // host stays for the next call.
    if (!reply["ok"].get<bool>()) {
        std::string why = reply.contains("error") && reply["error"].is_string()
                              ? reply["error"].get<std::string>()
                              : std::string("no reason given");
        throw Error("The page-list component " + name_ + " failed while " + what + ": " + why);
    }
    return answer;
}

void PageListClient::Start(const std::string& startPagePath, const std::string& settings,
                           const std::string& libraryFolder) {
    json request = {{"call", "open"},
                    {"startPage", startPagePath},
                    {"settings", settings},
                    {"library", libraryFolder}};
    Call(request.dump(-1, ' ', false, json::error_handler_t::replace), "opening the page list");
}

std::string PageListClient::FirstAddress() {
    const std::string what = "giving its first address";
    // Call has already parsed this text as an object, so parsing it again here cannot fail.
    json reply = json::parse(Call("{\"call\":\"first\"}", what));
    if (!reply.contains("value") || !reply["value"].is_string())
        Broken("gave an answer the reader cannot read while " + what);
    return reply["value"].get<std::string>();
}

lyPageListAnswer PageListClient::LinkClicked(const std::string& linkText) {
    const std::string what = "answering the link \"" + linkText + "\"";
    json request = {{"call", "link"}, {"text", linkText}};
    json reply =
        json::parse(Call(request.dump(-1, ' ', false, json::error_handler_t::replace), what));
    if (!reply.contains("kind") || !reply["kind"].is_number_integer() || !reply.contains("value") ||
        !reply["value"].is_string()) {
        Broken("gave an answer the reader cannot read while " + what);
    }
    long kind = reply["kind"].get<long>();
    // Only the two kinds the interface defines are accepted; any other number counts as a broken
    // host.
    if (kind != lyPageListAnswer::Address && kind != lyPageListAnswer::Action)
        Broken("answered with the unknown result kind " + std::to_string(kind) + " while " + what);
    return {static_cast<lyPageListAnswer::Kind>(kind), reply["value"].get<std::string>()};
}

void PageListClient::PageLoaded(const std::string& address) {
    json request = {{"call", "loaded"}, {"address", address}};
    Call(request.dump(-1, ' ', false, json::error_handler_t::replace),
         "hearing that " + address + " loaded");
}

std::chrono::milliseconds PageListTimeLimit() {
    // strtod reads text that is not a number as 0. That value, like NaN, a negative or anything
    // above 600, falls back to 5 seconds; "0.25" gives 250 ms.
    std::string text = ReaderSettings::Instance().Get("PageList", "TimeLimitSeconds", "5");
    double seconds = std::strtod(text.c_str(), nullptr);
    if (!(seconds > 0) || seconds > 600) seconds = 5;
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

void RegisterPageListComponents() {
    // Each start page gets its own client, and so its own host process. A component that does not
    // load throws the constructor's Error out of the factory.
    SetPageListFactory([](const std::string& startPage) -> std::unique_ptr<lyPageListComponent> {
        std::string name = ComponentNameOf(startPage);
        std::string path = FindComponent(name, ComponentFolders());
        return std::make_unique<PageListClient>(name, path, HostProgram(), PageListTimeLimit());
    });
}

}  // namespace folia::plugins
