// Day numbers, calendar dates and dates written as text.
//
// A day number is the Julian Day Number minus 1 (1 January 2000 is 2451544). The
// Gregorian calendar applies from 15 October 1582, the Julian calendar before it.
// Weekdays run from 1 (Sunday) to 7 (Saturday). Names come from the "tamberLib" table.
// The answered strings live in buffers of this module, overwritten by the next call of
// the same function.
#pragma once

#include <ctime>
#include <string>

namespace pellum {

// The local year, set by initializeDate (and when the module loads).
extern int currentYear;

int julian_date(int day, int month, int year);
int julianDate(int month, int day, int year);
// Fills date[0] day, date[1] month, date[2] year.
void calendar_date(int dayNumber, int date[3]);
int day_of_week(int dayNumber);
// 1 when the date survives a round trip through its day number, else 0.
int valid_date(int day, int month, int year);

int today();
int yesterday();
int tomorrow();
int day(int dayNumber);
int month(int dayNumber);
int year(int dayNumber);

void initializeDate();
int lastDayOfMonth(int month);

// The format text of formats 1 to 9; "Illegal format spec" for any other number.
const char* dateFormatString(int format);
// Writes the date into buffer and answers it.
std::string& getStringValueForDate(std::string& buffer, int dayNumber, int format);
const std::string& stringValueForDate(int dayNumber);
const std::string& stringValueForDateAndFormat(int dayNumber, int format);
const std::string& numberString(int n);
const std::string& numberStringConstLength(int n);
const std::string& characterString(char c);

const std::string& fullMonthName(int month);
const std::string& shortMonthName(int month);
const std::string& fullDayName(int weekday);
const std::string& shortDayName(int weekday);

// Reading dates typed as text.
void convertToLowerCase(std::string& s);
int convertToMonth(const std::string& text);
int convertToWeekday(const std::string& text);
int convertToRelativeDay(const std::string& text);
int convertCharStringToRelativeDay(const char* text);
int relativeDayString(const std::string& text);
int convertRelativeDayToDate(int relativeDay);
int convertRelativeDayStringToDate(const std::string& text);
int one_token(const std::string& word);
// flag 0: of two numbers up to 12 the first is the month; else the day.
int two_tokens(const std::string& first, const std::string& second, int flag);
int datescan(const std::string& text, int flag = 0);

int dayOfYear(int dayNumber);
int weekOfYear(int dayNumber);
// Fills the unset fields of t (day 0, month -1, year 0, no zone) from reference, or
// the local time now when reference is null, takes its offset from UTC, and normalises
// t with mktime. Answers the calendar time.
std::time_t makeTime(std::tm* t, const std::tm* reference = nullptr);
std::time_t convertToTime(int dayNumber);
int convertToDate(std::time_t t);
std::time_t newDate(std::time_t t, int dayNumber);

}  // namespace pellum
