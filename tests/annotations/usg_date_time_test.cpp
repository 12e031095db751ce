// Date-times of the user signature: the portable form and the regional general date format.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "annotations/usg_date_time.h"

namespace folia {
namespace {

const std::vector<std::string> kGermanLike = {"%d.%m.%Y %H:%M:%S", "%d.%m.%Y"};

TEST(UsgDateTime, FormatIsIso) {
    // FormatDateTime writes year, month, day, hour, minute and second as a fixed-width ISO form;
    // midnight still writes the time part, and a default-constructed value writes an empty string.
    EXPECT_EQ(FormatDateTime({2026, 1, 2, 3, 4, 5}), "2026-01-02T03:04:05");
    EXPECT_EQ(FormatDateTime({2026, 1, 2, 0, 0, 0}), "2026-01-02T00:00:00");
    EXPECT_EQ(FormatDateTime({}), "");
}

TEST(UsgDateTime, Parse) {
    // TZ is set to UTC and tzset makes the C library read it again, so the offset case is
    // converted to a fixed clock: 01:04:05+02:00 gives 23:04:05 of the previous day, 2026-01-01.
    setenv("TZ", "UTC", 1);
    tzset();
    struct {
        const char* text;
        const std::vector<std::string>* patterns;
        bool ok;
        // A null patterns pointer means only the ISO-style forms are accepted, which is why the
        // day-first text fails without kGermanLike; 2025-02-29 fails because 2025 is not a leap
        // year.
        usgDateTime expected;
    } cases[] = {
        {"2026-01-02T03:04:05", nullptr, true, {2026, 1, 2, 3, 4, 5}},
        {"2026-01-02 03:04", nullptr, true, {2026, 1, 2, 3, 4, 0}},
        {"2026-01-02", nullptr, true, {2026, 1, 2, 0, 0, 0}},
        {"2026-01-02T03:04:05.250", nullptr, true, {2026, 1, 2, 3, 4, 5}},
        {"2026-01-02T03:04:05Z", nullptr, true, {2026, 1, 2, 3, 4, 5}},
        {"2026-01-02T01:04:05+02:00", nullptr, true, {2026, 1, 1, 23, 4, 5}},
        {"  2024-02-29T00:00:00  ", nullptr, true, {2024, 2, 29, 0, 0, 0}},
        {"", nullptr, true, {}},
        {"2025-02-29", nullptr, false, {}},
        {"2026-13-01", nullptr, false, {}},
        {"2026-01-02T25:00:00", nullptr, false, {}},
        {"2026-01-02Tx", nullptr, false, {}},
        {"31.12.2025 13:05:09", &kGermanLike, true, {2025, 12, 31, 13, 5, 9}},
        {"01.02.2024", &kGermanLike, true, {2024, 2, 1, 0, 0, 0}},
        {"31.02.2024", &kGermanLike, false, {}},
        {"31.12.2025 13:05:09", nullptr, false, {}},
        {"yesterday", &kGermanLike, false, {}},
    };
    // Cases without patterns get this empty list.
    const std::vector<std::string> none;
    for (const auto& c : cases) {
        auto value = ParseDateTime(c.text, c.patterns ? *c.patterns : none);
        // ASSERT ends the test at the first wrong outcome, and the streamed text names the failing
        // case.
        ASSERT_EQ(value.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*value, c.expected) << c.text;
        }
    }
}

TEST(UsgDateTime, RegionalPatternsOfTheCLocale) {
    // LC_ALL=C makes RegionalDateTimePatterns read the C locale's formats.
    setenv("LC_ALL", "C", 1);
    auto patterns = RegionalDateTimePatterns();
    ASSERT_FALSE(patterns.empty());
    // The C locale writes month/day/year; a four-digit year is read before the two-digit one.
    EXPECT_EQ(ParseDateTime("12/31/2025 13:05:09", patterns),
              (usgDateTime{2025, 12, 31, 13, 5, 9}));
    // The two-digit year 25 is read as 2025, and the PM form on the next line turns 01:05:09 into
    // 13:05:09.
    EXPECT_EQ(ParseDateTime("12/31/25", patterns), (usgDateTime{2025, 12, 31, 0, 0, 0}));
    EXPECT_EQ(ParseDateTime("12/31/2025 01:05:09 PM", patterns),
              (usgDateTime{2025, 12, 31, 13, 5, 9}));
    // Day-first text fails because 31 is read as the month.
    EXPECT_FALSE(ParseDateTime("31/12/2025", patterns).has_value());
    unsetenv("LC_ALL");
}

TEST(UsgDateTime, FromFileTimeIsLocal) {
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 5 is June, reported by FromFileTime as month
    // 6; timegm reads the fields as UTC, which under TZ=UTC is also local time.
    tm.tm_year = 2020 - 1900;
    tm.tm_mon = 5;
    tm.tm_mday = 7;
    tm.tm_hour = 8;
    const auto t = std::chrono::system_clock::from_time_t(timegm(&tm));
    EXPECT_EQ(usgDateTime::FromFileTime(t), (usgDateTime{2020, 6, 7, 8, 0, 0}));
}

}  // namespace
}  // namespace folia
