/*
 * Turns stored column values into the text that result pages show: date-time text into
 * month/day/year with a 12-hour clock, and doubles into short decimal text.
 */
#include "dbpages/ez_value_format.h"

#include <cstdio>

namespace folia {

std::string FormatDate(const std::string& text) {
    int y, mo, d, h = 0, mi = 0, se = 0;
    char tail = 0;
    int n =
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail);
    // Accepts only a whole date of exactly 10 characters, or a date with a full time and nothing
    // after it. A trailing character makes sscanf return 7, and the text comes back unchanged.
    if (n != 3 && n != 6) return text;
    if (n == 3 && text.size() != 10) return text;
    std::string out = std::to_string(mo) + "/" + std::to_string(d) + "/" + std::to_string(y);
    if (h || mi || se) {
        char buf[32];
        // Hour 0 shows as 12 AM and hour 13 as 1 PM.
        std::snprintf(buf, sizeof buf, " %d:%02d:%02d %s", h % 12 == 0 ? 12 : h % 12, mi, se,
                      h < 12 ? "AM" : "PM");
        out += buf;
    }
    return out;
}

std::string FormatReal(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

}  // namespace folia
