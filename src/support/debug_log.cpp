#include "support/debug_log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>

namespace folia {
namespace {

std::mutex gMutex;
std::shared_ptr<spdlog::logger> gLogger;
std::shared_ptr<std::ostringstream> gCapture;

}  // namespace

void InitDebugLog(const std::string& folder) {
    std::lock_guard lock(gMutex);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    try {
        auto sink =
            std::make_shared<spdlog::sinks::basic_file_sink_mt>(folder + "/debug.log", true);
        gLogger = std::make_shared<spdlog::logger>("folia", sink);
        gLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e %v");
        gLogger->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex&) {
        gLogger.reset();  // no log is better than no reader
    }
}

void InitDebugLogCapture() {
    std::lock_guard lock(gMutex);
    gCapture = std::make_shared<std::ostringstream>();
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(*gCapture);
    gLogger = std::make_shared<spdlog::logger>("folia", sink);
    gLogger->set_pattern("%v");
}

std::string CapturedDebugLog() {
    std::lock_guard lock(gMutex);
    if (gLogger) gLogger->flush();
    return gCapture ? gCapture->str() : std::string();
}

void DebugLog(const std::string& line) {
    std::lock_guard lock(gMutex);
    if (gLogger) gLogger->info("{}", line);
}

}  // namespace folia
