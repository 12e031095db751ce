#pragma once
// Date-times of the user signature: a civil local date and time to the second. They are written in
// one portable form, ISO 8601 ("2026-12-12T22:45:00"), and read in that form or in the general
// date format of the regional settings in force (files written under regional settings).

#include <compare>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace folia {

struct usgDateTime {
    int Year = 0;  // 0: no date
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    bool IsNull() const { return Year == 0 && Month == 0 && Day == 0; }
    auto operator<=>(const usgDateTime&) const = default;

    static usgDateTime Now();
    // A file time in local time.
    static usgDateTime FromFileTime(FileTime time);
};

// "YYYY-MM-DDTHH:MM:SS"; the empty text for no date.
std::string FormatDateTime(const usgDateTime& value);

// strptime patterns of the general date format (date, then an optional time) of the regional
// settings in the environment (LC_ALL, LC_TIME, LANG).
std::vector<std::string> RegionalDateTimePatterns();

// Reads ISO 8601 (date, optionally "T" or a blank and a time, optional fraction and zone, which
// is converted to local time), else the text in one of the regional patterns. The empty text is
// no date; nullopt when nothing fits.
std::optional<usgDateTime> ParseDateTime(const std::string& text,
                                         const std::vector<std::string>& regionalPatterns);
std::optional<usgDateTime> ParseDateTime(const std::string& text);

}  // namespace folia
