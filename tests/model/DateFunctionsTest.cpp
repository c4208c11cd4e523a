/*
 * Checks the calendar arithmetic that turns dates into day numbers and back, the texts written
 * from day numbers, the conversions to and from system times, and the readers of typed dates. A
 * table of known dates and a walk over five million consecutive days pin down the conversions
 * first, because later tests use julian_date to work out what they expect. The readers take a
 * missing year from the global currentYear, so their fixture sets it to 2026 for each test and
 * puts the old value back.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "model/DateFunctions.h"
#include "model/DefaultsAccess.h"

using namespace pellum;

namespace {

// Weekdays run from 1 for Sunday to 7 for Saturday; a weekday of 0 in the table means that it is
// not checked for that date.
struct DayCase {
    int day, month, year, dayNumber, weekday;
};

// Gregorian from 15 October 1582, Julian before; years at and below zero are astronomical.
const DayCase dayCases[] = {
    {1, 1, 2000, 2451544, 7},   {29, 2, 2000, 2451603, 3},  {1, 1, 1970, 2440587, 5},
    {15, 12, 2026, 2461389, 3}, {5, 3, 1998, 2450877, 5},   {31, 12, 1999, 2451543, 6},
    {1, 3, 1900, 2415079, 5},   {15, 10, 1582, 2299160, 6}, {4, 10, 1582, 2299159, 5},
    {29, 2, 1500, 2268991, 0},  {5, 1, 5, 1722888, 0},      {1, 1, 1, 1721423, 0},
    {1, 1, 0, 1721057, 0},      {15, 3, -44, 1705060, 0},
};

TEST(DateFunctions, DayNumbersOfCalendarDates) {
    for (const DayCase& c : dayCases) {
        SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + "." +
                     std::to_string(c.year));
        EXPECT_EQ(julian_date(c.day, c.month, c.year), c.dayNumber);
        // The two functions differ only in argument order: this one takes the month first,
        // julian_date the day. Mixing them up compiles and gives another date whenever both
        // numbers are 12 or less.
        EXPECT_EQ(julianDate(c.month, c.day, c.year), c.dayNumber);
        int back[3];
        calendar_date(c.dayNumber, back);
        EXPECT_EQ(back[0], c.day);
        EXPECT_EQ(back[1], c.month);
        EXPECT_EQ(back[2], c.year);
        EXPECT_EQ(day(c.dayNumber), c.day);
        EXPECT_EQ(month(c.dayNumber), c.month);
        EXPECT_EQ(year(c.dayNumber), c.year);
        if (c.weekday) {
            EXPECT_EQ(day_of_week(c.dayNumber), c.weekday);
        }
        EXPECT_EQ(valid_date(c.day, c.month, c.year), 1);
    }
}

TEST(DateFunctions, CalendarDateInvertsDayNumbersOverALongRange) {
    // From 4713 BC (day number 0) to beyond the year 9000: every day number comes back,
    // and consecutive day numbers are consecutive calendar days.
    int prev[3];
    calendar_date(0, prev);
    for (int n = 1; n <= 5'000'000; ++n) {
        int d[3];
        calendar_date(n, d);
        if (julian_date(d[0], d[1], d[2]) != n) {
            // The loop stops at the first wrong day, since one slip in the arithmetic could
            // otherwise report millions of failures.
            ADD_FAILURE() << "day number " << n << " gives " << d[0] << "." << d[1] << "." << d[2];
            break;
        }
        // Four steps count as one day forward: within a month, to the first of the next month,
        // from 31 December to 1 January, and from 4 to 15 October 1582. Year 0 exists in this
        // count, so the year may rise by one without a gap at the change of era.
        bool nextDay =
            (d[0] == prev[0] + 1 && d[1] == prev[1] && d[2] == prev[2]) ||
            (d[0] == 1 && d[1] == prev[1] + 1 && d[2] == prev[2]) ||
            (d[0] == 1 && d[1] == 1 && prev[1] == 12 && prev[0] == 31 && d[2] == prev[2] + 1) ||
            (n == 2299160 && d[0] == 15 && prev[0] == 4);  // the calendar reform
        if (!nextDay) {
            ADD_FAILURE() << "day number " << n << " is " << d[0] << "." << d[1] << "." << d[2];
            break;
        }
        std::copy(d, d + 3, prev);
    }
}

TEST(DateFunctions, ValidDate) {
    // The leap rule depends on the calendar in force: 1900 has no 29 February as a Gregorian
    // century, 2000 has one because 400 divides it, and 1500 has one as a Julian year. 10 October
    // 1582 is refused because it falls among the days dropped by the reform.
    struct {
        int day, month, year, valid;
    } cases[] = {
        {31, 4, 2026, 0}, {29, 2, 2000, 1}, {29, 2, 1900, 0},  {29, 2, 2024, 1},
        {29, 2, 2026, 0}, {29, 2, 1500, 1}, {0, 5, 2026, 0},   {32, 1, 2026, 0},
        {1, 13, 2026, 0}, {1, 0, 2026, 0},  {10, 10, 1582, 0}, {31, 12, 2026, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valid_date(c.day, c.month, c.year), c.valid)
            << c.day << "." << c.month << "." << c.year;
}

TEST(DateFunctions, WeekdayOfEveryDayNumberIsOneToSeven) {
    // In C++ the remainder of a negative number is zero or negative, so a bare n % 7 would leave
    // the range 1 to 7 for -8 and -1.
    for (int n : {-8, -1, 0, 1, 6, 2451544, 2451545}) {
        int w = day_of_week(n);
        EXPECT_GE(w, 1) << n;
        EXPECT_LE(w, 7) << n;
        EXPECT_EQ(day_of_week(n + 7), w) << n;
    }
    EXPECT_EQ(day_of_week(2451545), 1);  // 2 January 2000, a Sunday
}

TEST(DateFunctions, FormatsWriteTheDate) {
    // Formats 1, 2 and 6 shorten some years to two digits, padded with a zero: 1998 gives 98, 1900
    // gives 00 and 5 gives 05, while 2026 stays whole. A negative year is written without its sign
    // and followed by BC, so -4 becomes 04 BC.
    struct {
        int day, month, year, format;
        const char* text;
    } cases[] = {
        {15, 12, 2026, 1, "12/15/2026"},
        {15, 12, 2026, 2, "12-15-2026"},
        {15, 12, 2026, 3, "Dec 15, 2026"},
        {15, 12, 2026, 4, "December 15, 2026"},
        {15, 12, 2026, 5, "Tuesday, December 15, 2026"},
        {15, 12, 2026, 6, "15-12-2026"},
        {15, 12, 2026, 7, "15 Dec 2026"},
        {15, 12, 2026, 8, "15 December 2026"},
        {15, 12, 2026, 9, "15. December 2026"},
        {5, 3, 1998, 1, "3/5/98"},
        {5, 3, 1998, 2, "3-5-98"},
        {5, 3, 1998, 3, "Mar 5, 1998"},
        {5, 3, 1998, 4, "March 5, 1998"},
        {5, 3, 1998, 5, "Thursday, March 5, 1998"},
        {5, 3, 1998, 6, "5-3-98"},
        {5, 3, 1998, 7, "5 Mar 1998"},
        {5, 3, 1998, 8, "5 March 1998"},
        {5, 3, 1998, 9, "5. March 1998"},
        {15, 12, 2026, 0, "Illegal format spec"},
        {15, 12, 2026, 10, "Illegal format spec"},
        {15, 12, 2026, -3, "Illegal format spec"},
        {29, 2, 2000, 5, "Tuesday, February 29, 2000"},
        {1, 1, 1900, 1, "1/1/00"},
        {5, 1, 5, 1, "1/5/05"},
        {5, 1, 5, 4, "January 5, 5"},
        {15, 3, -44, 4, "March 15, 44 BC"},
        {15, 3, -44, 1, "3/15/44 BC"},
        {15, 3, -4, 6, "15-3-04 BC"},
        {4, 10, 1582, 8, "4 October 1582"},
        {15, 10, 1582, 5, "Friday, October 15, 1582"},
    };
    for (const auto& c : cases) {
        int n = julian_date(c.day, c.month, c.year);
        // The buffer starts with text in it to show that the date replaces the contents and is not
        // appended. The same text must come back as the return value.
        std::string buffer = "old contents";
        EXPECT_EQ(getStringValueForDate(buffer, n, c.format), c.text);
        EXPECT_EQ(buffer, c.text);
        EXPECT_EQ(stringValueForDateAndFormat(n, c.format), c.text);
    }
    // Without a format argument the text is that of format 4.
    EXPECT_EQ(stringValueForDate(2461389), "December 15, 2026");
    // The pattern uses the letters of strftime, but format 5 writes day 5 of March as "5", where
    // strftime's %d would give "05".
    EXPECT_STREQ(dateFormatString(5), "%A, %B %d, %Y");
    EXPECT_STREQ(dateFormatString(11), "Illegal format spec");
}

TEST(DateFunctions, ModuleBuffersAndNames) {
    EXPECT_EQ(numberString(-42), "-42");
    // Two digits are a minimum, not a fixed width: 7 is padded to 07, but 123 is not cut.
    EXPECT_EQ(numberStringConstLength(7), "07");
    EXPECT_EQ(numberStringConstLength(123), "123");
    EXPECT_EQ(characterString('x'), "x");
    // The result is a reference to a shared buffer, so a caller who needs the text beyond the next
    // call has to copy it.
    const std::string& buf = numberString(1);
    numberString(2);
    EXPECT_EQ(buf, "2");  // overwritten by the next call

    EXPECT_EQ(fullMonthName(1), "January");
    EXPECT_EQ(shortMonthName(9), "Sep");
    EXPECT_EQ(fullMonthName(0), "Illegal month");
    EXPECT_EQ(shortMonthName(13), "Illegal month");
    EXPECT_EQ(fullDayName(7), "Saturday");
    EXPECT_EQ(shortDayName(1), "Sun");
    EXPECT_EQ(fullDayName(8), "Illegal Day");
    EXPECT_EQ(shortDayName(-1), "Illegal Day");

    // Only the month is passed, so February has 28 days in any year. The entries for 0 and 13 show
    // that a month out of range answers 1.
    const int lengths[] = {1, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 1};
    for (int m = 0; m <= 13; ++m) EXPECT_EQ(lastDayOfMonth(m), lengths[m]) << m;
}

TEST(DateFunctions, TodayAndCalendarTimes) {
    int t = today();
    EXPECT_EQ(yesterday(), t - 1);
    EXPECT_EQ(tomorrow(), t + 1);
    EXPECT_EQ(convertToDate(std::time(nullptr)), t);
    initializeDate();
    EXPECT_EQ(currentYear, year(t));

    // This -1 stands for no time, so callers have to test for it before using the result as a
    // time.
    EXPECT_EQ(convertToTime(2440587), -1);  // 1 January 1970 and earlier
    for (int n : {2440588, 2451603, 2461389}) {
        // The time given for a day is local noon, far enough from both midnights that a
        // daylight-saving shift of an hour cannot change the date.
        std::time_t noon = convertToTime(n);
        ASSERT_NE(noon, -1);
        std::tm local{};
        localtime_r(&noon, &local);
        EXPECT_EQ(local.tm_hour, 12);
        EXPECT_EQ(local.tm_min, 0);
        EXPECT_EQ(convertToDate(noon), n);

        // newDate swaps the day and keeps the time of day: noon plus 3600 and 17 * 60 seconds is
        // 13:17, and it must still be 13:17 on 1 January 2000.
        std::time_t moved = newDate(noon + 3600 + 17 * 60, 2451544);
        std::tm m{};
        localtime_r(&moved, &m);
        EXPECT_EQ(convertToDate(moved), 2451544);
        EXPECT_EQ(m.tm_hour, 13);
        EXPECT_EQ(m.tm_min, 17);
    }
}

TEST(DateFunctions, MakeTimeFillsUnsetFieldsFromTheReference) {
    std::tm ref{};
    // In a tm the months count from 0 and the years from 1900, so 11 and 126 mean December 2026.
    ref.tm_mday = 15;
    ref.tm_mon = 11;
    ref.tm_year = 126;
    ref.tm_hour = 8;
    ref.tm_isdst = -1;
    std::mktime(&ref);

    std::tm t{};
    // Month 0 is January, so an unset month needs -1; the day is left at 0, which no calendar day
    // has. The date then comes from the reference, 15 December 2026, while the hour stays t's own
    // 10.
    t.tm_mon = -1;
    t.tm_hour = 10;
    t.tm_isdst = -1;
    std::time_t when = makeTime(&t, &ref);
    EXPECT_EQ(convertToDate(when), 2461389);
    EXPECT_EQ(t.tm_hour, 10);

    std::tm keep{};
    // Here day, month and year are all given, 3 January 2000, and the reference must not replace
    // them, although the month is 0.
    keep.tm_mday = 3;
    keep.tm_mon = 0;
    keep.tm_year = 100;
    keep.tm_isdst = -1;
    EXPECT_EQ(convertToDate(makeTime(&keep, &ref)), julian_date(3, 1, 2000));
}

TEST(DateFunctions, DayAndWeekOfYear) {
    EXPECT_EQ(dayOfYear(julian_date(1, 1, 2026)), 1);
    EXPECT_EQ(dayOfYear(julian_date(15, 12, 2026)), 349);
    // 31 + 28 + 1 = 60, even though 2000 is a leap year and 1 March is really its 61st day.
    EXPECT_EQ(dayOfYear(julian_date(1, 3, 2000)), 60);  // February counts 28
    // Weeks are blocks of seven days counted from 1 January, whatever weekday that is, so week 2
    // starts on 8 January.
    EXPECT_EQ(weekOfYear(julian_date(7, 1, 2026)), 1);
    EXPECT_EQ(weekOfYear(julian_date(8, 1, 2026)), 2);
}

// The text readers with a fixed current year.
class DateScan : public testing::Test {
protected:
    void SetUp() override {
        savedYear = currentYear;
        currentYear = 2026;
    }
    // GoogleTest runs this even after a fatal assertion in the test, so a failure does not leave
    // 2026 behind for later tests.
    void TearDown() override { currentYear = savedYear; }
    int savedYear = 0;
};

TEST_F(DateScan, ReadsTypedDates) {
    struct {
        // The text with long dashes is written in pieces because a hex escape takes in every hex
        // digit after it: the 5 or 1 that follows would become part of the dash's last byte.
        const char* text;
        // The flag settles dates that read both ways: with 0, "3/4" is 4 March, with 1 it is 3
        // April. A number above 12 can only be the day, so "15 3" and "4 15" are both read
        // correctly under flag 1.
        int flag;
        int day, month, year;  // day 0: no date
    } cases[] = {
        {"12/15/2026", 0, 15, 12, 2026},
        {"15.12.2026", 0, 15, 12, 2026},
        {"3/4/2026", 0, 4, 3, 2026},
        {"3/4/2026", 1, 3, 4, 2026},
        {"Dec 15, 2026", 0, 15, 12, 2026},
        {"15 december 98", 0, 15, 12, 1998},
        {"Tuesday, December 15, 2026", 0, 15, 12, 2026},
        {"Tue Dec 15", 0, 0, 0, 0},  // a weekday counts from four words on
        {"March 15 44 BC", 0, 15, 3, -44},
        {"March\xE2\x80\x94"
         "5\xE2\x80\x94"
         "1998",
         0, 5, 3, 1998},
        {"3/4", 0, 4, 3, 2026},
        {"3/4", 1, 3, 4, 2026},
        {"15 3", 1, 15, 3, 2026},
        {"4 15", 1, 15, 4, 2026},
        {"Mar 5", 0, 5, 3, 2026},
        {"5 mar", 0, 5, 3, 2026},
        {"Feb 2030", 0, 28, 2, 2030},
        {"2 45", 0, 28, 2, 1945},
        {"44 BC", 0, 31, 12, -44},
        {"December", 0, 31, 12, 2026},
        {"april", 0, 30, 4, 2026},
        {"2026", 0, 31, 12, 2026},
        {"98", 0, 31, 12, 1998},
        {"3001", 0, 0, 0, 0},
        {"Feb 30 2026", 0, 0, 0, 0},
        {"13/13/2026", 0, 0, 0, 0},
        {"Dec 15 twenty", 0, 0, 0, 0},
        {"hello", 0, 0, 0, 0},
        {"hello world", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {" -/., ", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A missing day means the last of the month and a missing month means December, so "2026"
        // is 31 December. Two-digit years fall in the 1900s, as 45 and 98 show. Text that gives no
        // date answers -1.
        int expected = c.day ? julian_date(c.day, c.month, c.year) : -1;
        EXPECT_EQ(datescan(c.text, c.flag), expected) << '"' << c.text << "\" flag " << c.flag;
    }
}

TEST_F(DateScan, MonthOnlyMeansFirstDayWhenTheDefaultIsOn) {
    TBWriteDefaultBoolValue("Month_Only_Means_First_Day", true);
    EXPECT_EQ(one_token("March"), julian_date(1, 3, 2026));
    EXPECT_EQ(datescan("feb"), julian_date(1, 2, 2026));
    // The setting is looked up at each call, so the change takes effect at once. It has to be off
    // again for the tests that expect the last day of a month.
    TBWriteDefaultBoolValue("Month_Only_Means_First_Day", false);
    EXPECT_EQ(one_token("March"), julian_date(31, 3, 2026));
}

TEST_F(DateScan, NamesAndRelativeDays) {
    EXPECT_EQ(convertToMonth("SEPTEMBER"), 9);
    // Case is ignored, but two letters are too few to name a month.
    EXPECT_EQ(convertToMonth("se"), 0);
    EXPECT_EQ(convertToMonth("xyz"), 0);
    EXPECT_EQ(convertToWeekday("thursday"), 5);
    EXPECT_EQ(convertToWeekday("Thx"), 0);

    // The results are 1 for yesterday, 2 for today and 3 for tomorrow, with 0 for no match. Three
    // letters are enough, as "tod" shows, and the text with a leading space reads as today.
    struct {
        const char* text;
        int relative;
    } cases[] = {{"Yesterday", 1}, {"tod", 2}, {"TOMORROW", 3},
                 {" anything", 2}, {"now", 0}, {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(convertToRelativeDay(c.text), c.relative) << c.text;
        EXPECT_EQ(convertCharStringToRelativeDay(c.text), c.relative) << c.text;
        EXPECT_EQ(relativeDayString(c.text), c.relative) << c.text;
    }
    EXPECT_EQ(convertCharStringToRelativeDay(nullptr), 0);
    // Only 1 to 3 name a day; the numbers on either side give -1, as datescan does for text
    // without a date.
    EXPECT_EQ(convertRelativeDayToDate(0), -1);
    EXPECT_EQ(convertRelativeDayToDate(4), -1);
    EXPECT_EQ(convertRelativeDayStringToDate("tomorrow"), tomorrow());
    EXPECT_EQ(convertRelativeDayStringToDate("yesterday"), yesterday());

    // In UTF-8 the Ä takes two bytes. Both must pass unchanged, and the plain B after them must
    // still be lowered.
    std::string s = "MiXeD 12 ÄB";
    convertToLowerCase(s);
    EXPECT_EQ(s, "mixed 12 Äb");
}

}  // namespace
