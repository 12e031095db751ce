/*
 * Parses and formats the date-times of annotation records. ParseDateTime trims the text and treats
 * empty text as a null value. It tries the ISO form first, then each regional strptime pattern in
 * turn, and Valid range-checks every accepted value. ISO text with a zone designator is shifted to
 * local time through timegm and localtime_r, while ISO text without one is kept as written.
 * RegionalDateTimePatterns derives the pattern list from the process locale, and FormatDateTime
 * writes the ISO form back.
 */
#include "annotations/usg_date_time.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <cctype>
#include <cstdio>

#include "support/text.h"

namespace folia {

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12. For example, 1900 gives 28 days in February because it is divisible by
    // 100 but not by 400, while 2000 gives 29.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool Valid(const usgDateTime& v) {
    // The month checks come before DaysInMonth in the && chain, so days[] is never indexed with a
    // month outside 1 to 12.
    return v.Year >= 1 && v.Year <= 9999 && v.Month >= 1 && v.Month <= 12 && v.Day >= 1 &&
           v.Day <= DaysInMonth(v.Year, v.Month) && v.Hour >= 0 && v.Hour <= 23 && v.Minute >= 0 &&
           v.Minute <= 59 && v.Second >= 0 && v.Second <= 59;
}

usgDateTime FromTm(const std::tm& tm) {
    // tm counts years from 1900 and months from 0, so tm_mon 0 becomes Month 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Reads exactly `count` digits at text[pos].
bool Digits(const std::string& text, size_t& pos, size_t count, int& value) {
    // Fails without moving pos when fewer than count characters remain. On a non-digit, pos is
    // also unchanged, though value may hold some digits.
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Expect(const std::string& text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

std::optional<usgDateTime> ParseIso(const std::string& text) {
    usgDateTime v;
    size_t pos = 0;
    // The date must be exactly four, two and two digits, so a one-digit month such as "3-" fails.
    if (!Digits(text, pos, 4, v.Year) || !Expect(text, pos, '-') ||
        !Digits(text, pos, 2, v.Month) || !Expect(text, pos, '-') || !Digits(text, pos, 2, v.Day)) {
        return std::nullopt;
    }
    // The time is optional. Anything after the date must start with 'T' or a space followed by
    // HH:MM.
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
        ++pos;
        if (!Digits(text, pos, 2, v.Hour) || !Expect(text, pos, ':') ||
            !Digits(text, pos, 2, v.Minute)) {
            return std::nullopt;
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!Digits(text, pos, 2, v.Second)) return std::nullopt;
            // Fractional digits are skipped and not kept, so "10:15:30.250" stores Second 30.
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                const size_t start = pos;
                while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
                    ++pos;
                if (pos == start) return std::nullopt;
            }
        }
    }
    // The written fields are checked before any zone shift.
    if (!Valid(v)) return std::nullopt;
    // Without a zone designator the value stands unchanged as local time.
    if (pos == text.size()) return v;
    // A zone designator: the time is converted to local time.
    long offsetSeconds = 0;
    // 'Z' must be the last character. Anything after it falls to the final else and fails.
    if (text[pos] == 'Z' && pos + 1 == text.size()) {
        offsetSeconds = 0;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int hours = 0;
        int minutes = 0;
        if (!Digits(text, pos, 2, hours)) return std::nullopt;
        // Accepts "+HH", "+HH:MM" and "+HHMM". For example, "-05:30" gives offsetSeconds -19800.
        if (pos < text.size() && text[pos] == ':') ++pos;
        if (pos < text.size() && !Digits(text, pos, 2, minutes)) return std::nullopt;
        if (pos != text.size() || hours > 23 || minutes > 59) return std::nullopt;
        offsetSeconds = sign * (hours * 3600L + minutes * 60L);
    } else {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = v.Year - 1900;
    tm.tm_mon = v.Month - 1;
    tm.tm_mday = v.Day;
    tm.tm_hour = v.Hour;
    tm.tm_min = v.Minute;
    tm.tm_sec = v.Second;
    // timegm reads the fields as UTC, and subtracting the offset gives the true instant. For
    // example, 12:00+02:00 becomes 10:00 UTC, which localtime_r then expresses in the process's
    // zone.
    const time_t utc = timegm(&tm) - offsetSeconds;
    std::tm local{};
    if (!localtime_r(&utc, &local)) return std::nullopt;
    return FromTm(local);
}

std::optional<usgDateTime> ParseWithPattern(const std::string& text, const std::string& pattern) {
    std::tm tm{};
    // Without this, a pattern with no day field would leave day 0, which Valid rejects.
    tm.tm_mday = 1;
    const char* end = strptime(text.c_str(), pattern.c_str(), &tm);
    if (!end) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Trailing blanks are allowed, but any other leftover text rejects this pattern, so a
    // date-only pattern cannot accept a date followed by a time.
    if (*end) return std::nullopt;
    // A four-digit year pattern that read a short year leaves it to the two-digit pattern.
    if (pattern.find("%Y") != std::string::npos && tm.tm_year + 1900 < 100) return std::nullopt;
    // Fields the pattern does not set keep their starting values: hour, minute and second 0, day
    // 1, and Year 1900 from tm_year 0.
    usgDateTime v = FromTm(tm);
    if (!Valid(v)) return std::nullopt;
    return v;
}

}  // namespace

usgDateTime usgDateTime::Now() {
    return FromFileTime(std::chrono::system_clock::now());
}

usgDateTime usgDateTime::FromFileTime(FileTime time) {
    const time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    return FromTm(local);
}

std::string FormatDateTime(const usgDateTime& value) {
    // A null value gives the empty string, which ParseDateTime reads back as a null value.
    if (value.IsNull()) return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", value.Year, value.Month,
                  value.Day, value.Hour, value.Minute, value.Second);
    return buffer;
}

std::vector<std::string> RegionalDateTimePatterns() {
    // The empty name takes the locale from the environment, with "C" as the fallback. The fixed
    // patterns below are used only if both fail.
    locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string date = loc ? nl_langinfo_l(D_FMT, loc) : "%m/%d/%y";
    std::string time = loc ? nl_langinfo_l(T_FMT, loc) : "%H:%M:%S";
    std::string ampm = loc ? nl_langinfo_l(T_FMT_AMPM, loc) : "%I:%M:%S %p";
    if (loc) freelocale(loc);

    std::vector<std::string> dates;
    // A two-digit-year date also gets a four-digit variant, tried first. ParseWithPattern rejects
    // a year below 100 read by %Y, so short years fall through to the %y form.
    const std::string longYear = ReplaceAll(date, "%y", "%Y");
    if (longYear != date) dates.push_back(longYear);
    dates.push_back(date);
    std::vector<std::string> patterns;
    auto add = [&](const std::string& p) {
        for (const auto& q : patterns)
            if (q == p) return;
        patterns.push_back(p);
    };
    // For each date form, date plus time, date plus AM/PM time and date alone are added in that
    // order, and duplicates are skipped.
    for (const auto& d : dates) {
        if (!time.empty()) add(d + " " + time);
        if (!ampm.empty()) add(d + " " + ampm);
        add(d);
    }
    return patterns;
}

std::optional<usgDateTime> ParseDateTime(const std::string& raw,
                                         const std::vector<std::string>& regionalPatterns) {
    const std::string text = TrimBlanks(raw);
    // Empty text yields a null value. nullopt means the text was present but unreadable.
    if (text.empty()) return usgDateTime{};
    // ISO is tried first, so ISO text is never read through a locale pattern.
    if (auto iso = ParseIso(text)) return iso;
    for (const auto& pattern : regionalPatterns)
        if (auto value = ParseWithPattern(text, pattern)) return value;
    return std::nullopt;
}

std::optional<usgDateTime> ParseDateTime(const std::string& text) {
    // Rebuilds the locale patterns on every call. The two-argument form lets a caller build them
    // once.
    return ParseDateTime(text, RegionalDateTimePatterns());
}

}  // namespace folia
