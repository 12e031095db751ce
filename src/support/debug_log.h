#pragma once
// The internal trace ("Action not found: ", "Query String:  " ...), kept with spdlog in
// the per-user state folder. Before InitDebugLog, lines go nowhere.

#include <string>

namespace folia {

// Opens the log file debug.log in the given folder (created private when missing). The log of
// the previous session is kept beside it as debug.log.1.
void InitDebugLog(const std::string& folder);
// One line of the log; control characters in it (line breaks of a value taken from a file or a
// page) are written as escapes, so every entry stays one line.
void DebugLog(const std::string& line);
// Replaces a trace file (the last query, qstring.txt) by the value on one line, with control
// characters escaped as in the log. A file that cannot be written is noted in the log: a trace
// never stops the reader.
void WriteTraceFile(const std::string& path, const std::string& value);
// Lines written since InitDebugLogCapture, for tests.
void InitDebugLogCapture();
std::string CapturedDebugLog();

}  // namespace folia
