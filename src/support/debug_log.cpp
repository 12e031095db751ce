/*
 * Sends trace lines through one shared spdlog logger, guarded by a mutex. InitDebugLog points it
 * at a file and InitDebugLogCapture at an in-memory stream; whichever was called last wins. Until
 * either is called, DebugLog drops its lines.
 */
#include "support/debug_log.h"

#include <fcntl.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>

#include "support/error.h"
#include "support/files.h"
#include "support/text.h"
#include "support/user_folders.h"

namespace folia {
namespace {

std::mutex gMutex;
std::shared_ptr<spdlog::logger> gLogger;
std::shared_ptr<std::ostringstream> gCapture;
std::string gLogPath;

// Keeps the previous session's log as debug.log.1 and starts an empty, private debug.log.
void StartLogFile(const std::string& path) {
    // A failed rename, as when there is no log yet, is ignored.
    std::rename(path.c_str(), (path + ".1").c_str());
    // fchmod sets 0600 even when the file already existed, whose mode O_CREAT leaves as it is, and
    // whatever the umask narrowed.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

}  // namespace

void InitDebugLog(const std::string& folder) {
    std::lock_guard lock(gMutex);
    const std::string path = folder + "/debug.log";
    // A call with another folder replaces the logger and rotates that folder's log.
    if (gLogger && gLogPath == path) return;  // this process's log is already open
    try {
        MakePrivateFolder(folder);
        StartLogFile(path);
        // false opens without truncating; StartLogFile has just emptied the file.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        gLogger = std::make_shared<spdlog::logger>("folia", sink);
        gLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e %v");
        // Each info line is flushed as it is logged, so the file holds every line written so far.
        gLogger->flush_on(spdlog::level::info);
        gLogPath = path;
    } catch (const std::exception&) {
        gLogger.reset();  // no log is better than no reader
        gLogPath.clear();
    }
}

void InitDebugLogCapture() {
    std::lock_guard lock(gMutex);
    gCapture = std::make_shared<std::ostringstream>();
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(*gCapture);
    gLogger = std::make_shared<spdlog::logger>("folia", sink);
    gLogger->set_pattern("%v");
    gLogPath.clear();
}

// The logger is flushed first, so the stream holds every line logged.
std::string CapturedDebugLog() {
    std::lock_guard lock(gMutex);
    if (gLogger) gLogger->flush();
    return gCapture ? gCapture->str() : std::string();
}

void DebugLog(const std::string& line) {
    // Escaping is done before the lock is taken, so the lock covers only the write.
    const std::string oneLine = EscapeControlCharacters(line);
    std::lock_guard lock(gMutex);
    if (gLogger) gLogger->info("{}", oneLine);
}

void WriteTraceFile(const std::string& path, const std::string& value) {
    try {
        WriteFileAsString(path, EscapeControlCharacters(value) + "\n");
    } catch (const Error& e) {
        DebugLog(e.what());
    }
}

}  // namespace folia
