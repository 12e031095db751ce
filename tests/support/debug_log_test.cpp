#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "common/test_support.h"
#include "support/debug_log.h"
#include "support/files.h"

namespace folia {
namespace {

mode_t Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// The log of the previous session survives one start; a value with line breaks cannot forge a
// line of its own; the log and the trace file are private to the user.
TEST(DebugLog, KeepsThePreviousSessionAndOneLinePerEntry) {
    test::TempDir dir;
    dir.Write("state/debug.log", "previous session\n");
    dir.Write("state/debug.log.1", "the session before\n");
    InitDebugLog(dir / "state");
    DebugLog("Query String:  x\r\n2024-01-01 00:00:00.000 forged entry");
    EXPECT_EQ(ffgetFileAsString(dir / "state/debug.log.1"), "previous session\n");
    const std::string log = ffgetFileAsString(dir / "state/debug.log");
    EXPECT_NE(log.find("Query String:  x\\r\\n2024-01-01 00:00:00.000 forged entry\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(Mode(dir / "state"), 0700u);
    EXPECT_EQ(Mode(dir / "state/debug.log"), 0600u);

    // A trace file holds the value on one line; one that cannot be written is only noted.
    WriteTraceFile(dir / "state/qstring.txt", "SELECT *\nFROM [t]");
    EXPECT_EQ(ffgetFileAsString(dir / "state/qstring.txt"), "SELECT *\\nFROM [t]\n");
    WriteTraceFile(dir / "missing/qstring.txt", "x");
    EXPECT_NE(ffgetFileAsString(dir / "state/debug.log").find(dir / "missing/qstring.txt"),
              std::string::npos);
    InitDebugLogCapture();  // the folder goes with the test
}

}  // namespace
}  // namespace folia
