// folia-serve: serves a library of publications to web browsers.

#include <sys/resource.h>
#include <CLI/CLI.hpp>

#include <boost/asio/signal_set.hpp>
#include <iostream>
#include <thread>

#include "serve/http_server.h"
#include "serve/publication_library.h"
#include "serve/serve_site.h"
#include "serve/worker_pool.h"
#include "support/files.h"
#include "support/program_folder.h"
#include "support/user_folders.h"

using namespace folia;
using namespace folia::serve;

namespace {

// The demo publication: installed beside the program files, else in the source tree built from.
std::string DemoPublication() {
    // Looks under the program files folder found from the executable's own folder.
    const std::string installed = JoinPath(ProgramFilesFolder(ExecutableFolder()), "demo/demo.ezp");
    if (FileExists(installed)) return installed;
    // Otherwise falls back to the path fixed at build time, without checking that it exists.
    return FOLIA_SOURCE_DEMO;
}

// Each connection holds a descriptor: the soft limit is raised to the hard one.
void RaiseDescriptorLimit() {
    struct rlimit limit {};
    // Only raised when the soft limit is below the hard one. A failing setrlimit is ignored, and
    // the server runs with the lower limit.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ServeOptions options;
    CLI::App app{"folia-serve: serves a library of publications to web browsers"};
    // The version text comes from a build-time macro.
    app.set_version_flag("--version", std::string("folia-serve ") + FOLIA_VERSION);
    // A positional option, so any number of sources may follow the flags.
    app.add_option("sources", options.sources,
                   "project files (.ezp), publication folders, or folders whose sub-folders "
                   "hold publications; none: the demo publication");
    app.add_option("--address", options.address, "address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "port to listen on (0: any free port)")
        ->capture_default_str();
    app.add_option("--io-threads", options.ioThreads, "network threads (0: one per processor)")
        ->capture_default_str();
    app.add_option("--workers", options.workers, "threads for searches (0: one per processor)")
        ->capture_default_str();
    // PositiveNumber rejects 0 and negatives here and on the other checked options; the thread
    // counts and size limits are not checked.
    app.add_option("--queue", options.queueLimit,
                   "searches that may wait for a worker; more are answered 503")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // Durations are read as millisecond counts into longs, seeded from the defaults so help shows
    // them, and converted back after parsing.
    long taskMs = options.taskTimeLimit.count();
    app.add_option("--task-time-limit", taskMs, "time limit of one search, in milliseconds")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-header-bytes", options.headerLimit, "largest request header")
        ->capture_default_str();
    app.add_option("--max-body-bytes", options.bodyLimit, "largest request body")
        ->capture_default_str();
    app.add_option("--max-connections", options.maxConnections,
                   "open connections; more are closed at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    long requestMs = options.requestTimeout.count();
    app.add_option("--request-timeout", requestMs,
                   "time a client has to send a request (and a kept-alive connection may idle), "
                   "in milliseconds")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    long writeMs = options.writeTimeout.count();
    app.add_option("--write-timeout", writeMs, "time to send an answer, in milliseconds")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    long rescanMs = options.rescanInterval.count();
    // No positive check here: 0 is allowed and means no rescanning, which is handled further down.
    app.add_option("--rescan-interval", rescanMs,
                   "how often the sources are looked at again, in milliseconds (0: never)")
        ->capture_default_str();
    // Used only as the number sent in Retry-After on busy pages.
    app.add_option("--retry-after", options.retryAfterSeconds,
                   "seconds a client is asked to wait when the server is busy")
        ->capture_default_str();
    app.add_flag("--reuse-port", options.reusePort,
                 "let several folia-serve processes listen on the same port");
    bool quiet = false;
    app.add_flag("--no-request-log", quiet, "do not log each request on standard error");
    // CLI11_PARSE returns from main on --help, --version or a bad argument, before any folder,
    // file or socket is touched.
    CLI11_PARSE(app, argc, argv);
    options.taskTimeLimit = std::chrono::milliseconds(taskMs);
    options.requestTimeout = std::chrono::milliseconds(requestMs);
    options.writeTimeout = std::chrono::milliseconds(writeMs);
    options.rescanInterval = std::chrono::milliseconds(rescanMs);
    options.logRequests = !quiet;
    // With no sources given, the demo publication is served alone.
    if (options.sources.empty()) options.sources.push_back(DemoPublication());

    // Raised before the listener accepts, since every open connection uses a descriptor.
    RaiseDescriptorLimit();
    try {
        UserFolders folders = UserFolders::FromEnvironment();
        folders.Ensure();
        // Leftovers of ended processes are removed before this instance makes its own temp folder.
        RemoveLeftoversOfEndedProcesses(folders);
        const std::string tempFolder = MakeInstanceTempFolder(folders);

        // The same fallback as the network threads: hardware_concurrency may report 0. The count
        // sizes both the worker pool and each publication's set of searchers.
        unsigned workers = options.workers ? options.workers : std::thread::hardware_concurrency();
        if (workers == 0) workers = 1;
        PublicationLibrary library(options.sources, tempFolder, folders.cache, workers);
        // The first scan runs before listening, so the count in the listening line is real. An
        // empty library is reported but still served.
        library.Rescan();
        if (library.Publications()->empty())
            std::cerr << "folia-serve: no publication found in the sources given" << std::endl;
        // Later rescans run on the library's own schedule only when an interval was given.
        if (options.rescanInterval.count() > 0) library.StartRescanning(options.rescanInterval);

        WorkerPool pool(workers, options.queueLimit, options.taskTimeLimit);
        ServeMetrics metrics;
        // Built in dependency order and destroyed in reverse: the server goes first, then the
        // site, pool and library it refers to.
        ServeSite site(library, pool, metrics, options);
        HttpServer server(options, site, metrics);
        // Throws when the address is invalid or the port cannot be bound; the catch below prints
        // the error and exits with 1.
        server.Listen();
        // One JSON line on standard error with the port actually bound, read from the server
        // rather than the options.
        std::cerr << "{\"event\":\"listening\",\"url\":\"http://" << options.address << ":"
                  << server.Port() << "/\",\"publications\":" << library.Publications()->size()
                  << "}" << std::endl;
        boost::asio::io_context signals_context;
        boost::asio::signal_set signals(signals_context, SIGINT, SIGTERM);
        // The handler runs on its own thread and stops the server's contexts, which makes Run
        // return.
        signals.async_wait([&](const boost::system::error_code&, int) { server.Stop(); });
        std::thread signal_thread([&] { signals_context.run(); });
        server.Run();
        // Stopping here lets the signal thread end even when Run returned without a signal.
        signals_context.stop();
        signal_thread.join();
        // Searches are stopped before the temp folder they may use is removed.
        pool.Stop();
        RemoveInstanceTempFolder(tempFolder);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
