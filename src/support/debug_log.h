#pragma once
// The internal trace ("Action not found: ", "Query String:  " ...), kept with spdlog in
// the per-user state folder. Before InitDebugLog, lines go nowhere.

#include <string>

namespace folia {

// Opens the log file debug.log in the given folder (created when missing).
void InitDebugLog(const std::string& folder);
void DebugLog(const std::string& line);
// Lines written since InitDebugLogCapture, for tests.
void InitDebugLogCapture();
std::string CapturedDebugLog();

}  // namespace folia
