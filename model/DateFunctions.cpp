/*
 * Converts between day numbers, calendar dates and text. julian_date and calendar_date are the
 * inverse pair on which the other date conversions rest, and valid_date checks a date by running
 * it through both. datescan cuts typed text into words and hands short input to one_token or
 * two_tokens; unreadable text gives -1. In the other direction, getStringValueForDate fills a
 * format template with numbers and localized names. The readers share currentYear for dates typed
 * without a year, so a process that runs into a new year must call initializeDate again.
 */
#include "model/DateFunctions.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/DefaultsAccess.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

int localYearNow() { return localNow().tm_year + 1900; }

// A name table of the "tamberLib" table, read on first use.
template <size_t N>
struct NameTable {
    std::array<std::string, N> names;
    bool loaded = false;
    // The keys count only on the first call; after that the stored names are answered, so a later
    // change of language is not picked up.
    const std::string& name(const char* const (&keys)[N], int i) {
        if (!loaded) {
            for (size_t k = 0; k < N; ++k) names[k] = kit::localized("tamberLib", keys[k]);
            loaded = true;
        }
        // Entry 0 holds the text for a bad index, so month 0 or 13 answers "Illegal month" in its
        // localized form instead of reading outside the array.
        if (i < 1 || i >= int(N)) i = 0;
        return names[size_t(i)];
    }
};

// Slot 0 is the error text, which lets month numbers index the table directly from 1.
const char* const fullMonthKeys[13] = {
    "Illegal month", "January", "February",  "March",   "April",    "May",     "June",
    "July",          "August",  "September", "October", "November", "December"};
const char* const shortMonthKeys[13] = {"Illegal month", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul",           "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const fullDayKeys[8] = {"Illegal Day", "Sunday",   "Monday", "Tuesday",
                                    "Wednesday",   "Thursday", "Friday", "Saturday"};
const char* const shortDayKeys[8] = {"Illegal Day", "Sun", "Mon", "Tue",
                                     "Wed",         "Thu", "Fri", "Sat"};
const char* const relativeDayKeys[4] = {"empty", "yesterday", "today", "tomorrow"};

// The tables are made on first use, so early callers from other files are served too.
NameTable<13>& fullMonths() {
    static NameTable<13> t;
    return t;
}
NameTable<13>& shortMonths() {
    static NameTable<13> t;
    return t;
}
NameTable<8>& fullDays() {
    static NameTable<8> t;
    return t;
}
NameTable<8>& shortDays() {
    static NameTable<8> t;
    return t;
}
NameTable<4>& relativeDays() {
    static NameTable<4> t;
    return t;
}

const char* const formats[10] = {
    "Illegal format spec", "%m/%d/%y", "%m-%d-%y", "%b %d, %Y", "%B %d, %Y",
    "%A, %B %d, %Y",       "%d-%m-%y", "%d %b %Y", "%d %B %Y",  "%d. %B %Y"};

// fmt must consume exactly one long long, as the "%lld" forms used here do; 32 bytes hold its
// longest decimal form with sign.
std::string formatInt(const char* fmt, long long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// Whole words of digits only; the value saturates well above any date part.
bool isNumber(const std::string& w) {
    // An empty word is no number, so numberValue is not asked to turn one into 0.
    if (w.empty()) return false;
    for (char c : w)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

int numberValue(const std::string& w) {
    long long v = 0;
    for (char c : w) {
        v = v * 10 + (c - '0');
        if (v > 1000000000) return 1000000000;
    }
    return int(v);
}

bool beginsWithB(const std::string& w) {
    return !w.empty() && std::tolower(static_cast<unsigned char>(w[0])) == 'b';
}

// Compares at most three characters without regard to case, as the C library does.
bool matches3(const std::string& text, const std::string& name) {
    // "Sept" and "september" both match "Sep", but "Ju" does not match "Jun", because the end of
    // the shorter text counts as a difference.
    return strncasecmp(text.c_str(), name.c_str(), 3) == 0;
}

// Month and day from two words: month names or numbers, in either order.
bool monthAndDay(const std::string& a, const std::string& b, int flag, int& m, int& d) {
    // A month name settles the order by itself. For two numbers with flag 0, "3 4" is month 3, day
    // 4; with another flag it is day 3, month 4. A number above 12 overrides the flag: "25 12" is
    // day 25 and "3 25" is month 3. No range is checked here, so callers pass the result through
    // dateOrFailure.
    int ma = convertToMonth(a), mb = convertToMonth(b);
    bool na = isNumber(a), nb = isNumber(b);
    if (ma && nb) {
        m = ma;
        d = numberValue(b);
    } else if (mb && na) {
        m = mb;
        d = numberValue(a);
    } else if (na && nb) {
        int x = numberValue(a), y = numberValue(b);
        if (x > 12 || (y <= 12 && flag != 0)) {
            d = x;
            m = y;
        } else {
            m = x;
            d = y;
        }
    } else {
        return false;
    }
    return true;
}

// julian_date accepts impossible dates and rolls them over, so the validity test has to come
// first.
int dateOrFailure(int d, int m, int y) { return valid_date(d, m, y) ? julian_date(d, m, y) : -1; }

}  // namespace

int currentYear = localYearNow();

// Example: 1 January 2000 becomes month 13 of 1999. The parts are 730134 for the years, 428 for
// the months, 1 for the day, 1720994 and a b of -13, together 2451544.
int julian_date(int day, int month, int year) {
    // The cast truncates toward zero; taking 0.75 off first makes it round down for negative
    // years. For y -1, -365.25 becomes -366.
    double c = year <= 0 ? 0.75 : 0.0;
    long long y = year, m = month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m == 1 || m == 2) {
        y -= 1;
        m += 12;
    }
    long long b = 0;
    // From 15 October 1582 on, b corrects for the century years that have no leap day in the
    // Gregorian calendar; earlier dates keep b at 0.
    if (10000 * y + 100 * m + day >= 15821015) {
        long long a = y / 100;
        b = 2 - a + a / 4;
    }
    return int(static_cast<long long>(365.25 * double(y) - c) +
               static_cast<long long>(30.6001 * double(m + 1)) + day + 1720994 + b);
}

// Takes the month first, unlike julian_date; swapped arguments would still compile.
int julianDate(int month, int day, int year) { return julian_date(day, month, year); }

// Undoes julian_date step by step. For 2451544, z is 2451545, alpha 15, a 2451558, b 2453082, c
// 6715, d 2452653 and e 14, which gives day 1, month 1, year 2000.
void calendar_date(int dayNumber, int date[3]) {
    // Adds back the 1 by which day numbers here lie below the Julian Day Number, which the
    // constants below expect.
    long long z = static_cast<long long>(dayNumber) + 1;
    long long a = z;
    // 2299160 is the last day of the Julian calendar, 4 October 1582. Later days get the skipped
    // century leap days put back, so that one formula serves both calendars.
    if (z > 2299160) {
        long long alpha = static_cast<long long>((double(z) - 1867216.25) / 36524.25);
        a = z + 1 + alpha - alpha / 4;
    }
    long long b = a + 1524;
    long long c = static_cast<long long>((double(b) - 122.1) / 365.25);
    long long d = static_cast<long long>(365.25 * double(c));
    long long e = static_cast<long long>(double(b - d) / 30.6001);
    int dd = int(b - d - static_cast<long long>(30.6001 * double(e)));
    // e counts months from March of the shifted year: 14 and 15 are January and February and
    // belong to the next year, hence the two offsets for yy.
    int mm = int(e < 13.5 ? e - 1 : e - 13);
    int yy = int(mm > 2.5 ? c - 4716 : c - 4715);
    date[0] = dd;
    date[1] = mm;
    date[2] = yy;
}

// For 2451544 the remainder of 2451546 by 7 is 6, so the answer is 7, a Saturday.
int day_of_week(int dayNumber) {
    // Floor modulo, so day numbers below zero still give 1 to 7.
    long long r = (static_cast<long long>(dayNumber) + 2) % 7;
    if (r < 0) r += 7;
    return int(r) + 1;
}

// 30 February 2023 comes back as 2 March and is refused. So are 5 to 14 October 1582, the days
// dropped at the change of calendar.
int valid_date(int day, int month, int year) {
    int back[3];
    calendar_date(julian_date(day, month, year), back);
    return back[0] == day && back[1] == month && back[2] == year ? 1 : 0;
}

int today() {
    std::tm t = localNow();
    return julian_date(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
}
int yesterday() { return today() - 1; }
int tomorrow() { return today() + 1; }

int day(int dayNumber) {
    int d[3];
    calendar_date(dayNumber, d);
    return d[0];
}
int month(int dayNumber) {
    int d[3];
    calendar_date(dayNumber, d);
    return d[1];
}
int year(int dayNumber) {
    int d[3];
    calendar_date(dayNumber, d);
    return d[2];
}

void initializeDate() { currentYear = localYearNow(); }

int lastDayOfMonth(int month) {
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return 31;
        case 2:
            return 28;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        default:
            return 1;
    }
}

const char* dateFormatString(int format) {
    return formats[format >= 1 && format <= 9 ? format : 0];
}

// Text outside the % codes is copied as it stands, so an unknown format number yields the words
// "Illegal format spec". The buffer is emptied first, and the answer is a reference to the
// caller's own string.
std::string& getStringValueForDate(std::string& buffer, int dayNumber, int format) {
    const char* f = dateFormatString(format);
    int date[3];
    calendar_date(dayNumber, date);
    int d = date[0], m = date[1], y = date[2];
    long long absYear = std::llabs(y);
    buffer.clear();
    for (const char* p = f; *p; ++p) {
        if (*p != '%') {
            buffer += *p;
            continue;
        }
        char c = *++p;
        // A lone % at the end of a format stops the loop before it can step past the terminator.
        if (!c) break;
        switch (c) {
            case 'A':
                buffer += fullDayName(day_of_week(dayNumber));
                break;
            case 'a':
                buffer += shortDayName(day_of_week(dayNumber));
                break;
            case 'B':
                buffer += fullMonthName(m);
                break;
            case 'b':
                buffer += shortMonthName(m);
                break;
            case 'd':
                buffer += formatInt("%lld", d);
                break;
            case 'm':
                buffer += formatInt("%lld", m);
                break;
            case 'Y':
                buffer += formatInt("%lld", absYear);
                break;
            case 'y':
                // 1999 gives "99" and 1905 gives "05", but 2005 is written in full, since the
                // readers take a year below 100 as one of the 1900s.
                buffer += formatInt("%02lld", y >= 1900 && y <= 1999 ? y - 1900 : absYear);
                break;
            default:
                buffer += c;
                break;
        }
    }
    // The year was written without its sign, so this suffix alone marks a negative year.
    if (y < 0) buffer += " BC";
    return buffer;
}

// Uses format 4, the full month name: with English names, 2451544 reads "January 1, 2000".
const std::string& stringValueForDate(int dayNumber) {
    static std::string buffer;
    return getStringValueForDate(buffer, dayNumber, 4);
}

const std::string& stringValueForDateAndFormat(int dayNumber, int format) {
    static std::string buffer;
    return getStringValueForDate(buffer, dayNumber, format);
}

const std::string& numberString(int n) {
    static std::string buffer;
    buffer = formatInt("%lld", n);
    return buffer;
}

const std::string& numberStringConstLength(int n) {
    static std::string buffer;
    buffer = formatInt("%02lld", n);
    return buffer;
}

const std::string& characterString(char c) {
    static std::string buffer;
    buffer.assign(1, c);
    return buffer;
}

const std::string& fullMonthName(int month) { return fullMonths().name(fullMonthKeys, month); }
const std::string& shortMonthName(int month) { return shortMonths().name(shortMonthKeys, month); }
const std::string& fullDayName(int weekday) { return fullDays().name(fullDayKeys, weekday); }
const std::string& shortDayName(int weekday) { return shortDays().name(shortDayKeys, weekday); }

void convertToLowerCase(std::string& s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
}

// Compares with the localized short names, so the months that can be typed follow the user's
// language. 0 means no month, which lets callers use the answer as a condition.
int convertToMonth(const std::string& text) {
    for (int m = 1; m <= 12; ++m)
        if (matches3(text, shortMonthName(m))) return m;
    return 0;
}

int convertToWeekday(const std::string& text) {
    for (int w = 1; w <= 7; ++w)
        if (matches3(text, shortDayName(w))) return w;
    return 0;
}

// Answers 1, 2 or 3 for yesterday, today or tomorrow, the codes convertRelativeDayToDate takes,
// and 0 for none. Three letters decide: with English names, "tod" and "tom" are told apart by the
// last one.
int convertToRelativeDay(const std::string& text) {
    for (int i = 1; i <= 3; ++i)
        if (matches3(text, relativeDays().name(relativeDayKeys, i))) return i;
    // Text that begins with a space counts as today; empty text does not.
    if (!text.empty() && text[0] == ' ') return 2;
    return 0;
}

int convertCharStringToRelativeDay(const char* text) {
    return text ? convertToRelativeDay(std::string(text)) : 0;
}

int relativeDayString(const std::string& text) { return convertToRelativeDay(text); }

int convertRelativeDayToDate(int relativeDay) {
    switch (relativeDay) {
        case 1:
            return yesterday();
        case 2:
            return today();
        case 3:
            return tomorrow();
        default:
            return -1;
    }
}

int convertRelativeDayStringToDate(const std::string& text) {
    return convertRelativeDayToDate(convertToRelativeDay(text));
}

// A lone month name means its first or last day in currentYear, as the user default says. A lone
// number is a year and means its last day: "99" is 31 December 1999, "2005" is 31 December 2005,
// and anything above 3000 fails.
int one_token(const std::string& word) {
    if (int m = convertToMonth(word)) {
        int d = TBGetDefaultBoolValue("Month_Only_Means_First_Day") ? 1 : lastDayOfMonth(m);
        return julian_date(d, m, currentYear);
    }
    if (isNumber(word)) {
        int y = numberValue(word);
        if (y > 3000) return -1;
        if (y < 100) y += 1900;
        return julian_date(31, 12, y);
    }
    return -1;
}

int two_tokens(const std::string& first, const std::string& second, int flag) {
    bool n1 = isNumber(first), n2 = isNumber(second);
    // "44 BC" becomes 31 December of year -44. Month names are tried first because a localized one
    // may begin with b as well.
    if (n1 && !n2 && !convertToMonth(second) && beginsWithB(second))
        return dateOrFailure(31, 12, -numberValue(first));
    // No day exceeds 31, so a larger second number is a year and the first word must be the month:
    // "3 2005" gives 31 March 2005. This must precede monthAndDay, which would take the year for a
    // day.
    if (n2 && numberValue(second) > 31) {
        int m = n1 ? numberValue(first) : convertToMonth(first);
        if (m < 1 || m > 12) return -1;
        int y = numberValue(second);
        if (y < 100) y += 1900;
        return dateOrFailure(lastDayOfMonth(m), m, y);
    }
    int m = 0, d = 0;
    if (!monthAndDay(first, second, flag, m, d)) return -1;
    return dateOrFailure(d, m, currentYear);
}

// Traced with English names, "Saturday, January 1, 2000" splits into four words; the weekday is
// skipped, month and day are 1 and 1, the year is 2000, and the answer is 2451544.
int datescan(const std::string& text, int flag) {
    std::vector<std::string> words;
    std::string word;
    auto endWord = [&] {
        // Five words cover the longest form: weekday, month, day, year and BC. Further words are
        // dropped, and runs of separators make no empty words.
        if (!word.empty() && words.size() < 5) words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '-' || c == '/' || c == ',' || c == '.' || c == ' ') {
            endWord();
        } else if (text.compare(i, 3, "\xE2\x80\x94") == 0) {  // the long dash
            // The dash takes three bytes in UTF-8; the loop's own step covers one, and the next
            // line skips the other two.
            endWord();
            i += 2;
        } else {
            word += c;
        }
    }
    endWord();

    size_t n = words.size();
    if (n == 0) return -1;
    if (n == 1) return one_token(words[0]);
    if (n == 2) return two_tokens(words[0], words[1], flag);

    size_t i = 0;
    // A weekday is skipped only when at least three words follow it, so the reads at i and i + 1
    // stay within the list. Its agreement with the date is not checked.
    if (n >= 4 && convertToWeekday(words[0])) i = 1;
    int m = 0, d = 0;
    if (!monthAndDay(words[i], words[i + 1], flag, m, d)) return -1;
    int y = currentYear;
    if (i + 2 < n) {
        if (!isNumber(words[i + 2])) return -1;
        y = numberValue(words[i + 2]);
        // The BC test comes before the century rule, so "44 BC" stays -44 while a plain "44"
        // becomes 1944.
        if (i + 3 < n && beginsWithB(words[i + 3])) {
            y = -y;
        } else if (y < 100) {
            y += 1900;
        }
    }
    return dateOrFailure(d, m, y);
}

int dayOfYear(int dayNumber) {
    int date[3];
    calendar_date(dayNumber, date);
    int n = date[0];
    for (int m = 1; m < date[1]; ++m) n += lastDayOfMonth(m);
    return n;
}

// Weeks are blocks of seven days from 1 January, whatever its weekday: day 7 is in week 1, day 8
// in week 2.
int weekOfYear(int dayNumber) { return (dayOfYear(dayNumber) - 1) / 7 + 1; }

std::time_t makeTime(std::tm* t, const std::tm* reference) {
    if (!t) return -1;
    std::tm ref = reference ? *reference : localNow();
    // These values mark unset fields, so a tm_year of 0, which is 1900, cannot be asked for. The
    // caller's structure is changed in place, here and again by mktime.
    if (t->tm_mday == 0) t->tm_mday = ref.tm_mday;
    if (t->tm_mon == -1) t->tm_mon = ref.tm_mon;
    if (t->tm_year == 0) t->tm_year = ref.tm_year;
    if (!t->tm_zone) t->tm_zone = ref.tm_zone;
    t->tm_gmtoff = ref.tm_gmtoff;
    return std::mktime(t);
}

std::time_t convertToTime(int dayNumber) {
    // 2440587 is 1 January 1970; that day and earlier ones answer -1, so the first day converted
    // is 2 January 1970.
    if (dayNumber <= 2440587) return -1;
    int date[3];
    calendar_date(dayNumber, date);
    std::tm t{};
    t.tm_mday = date[0];
    t.tm_mon = date[1] - 1;
    t.tm_year = date[2] - 1900;
    // Noon keeps the time inside the intended day even where the clocks change around midnight, so
    // convertToDate gives the same day number back. The -1 below leaves it to mktime to find out
    // whether summer time applies.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return makeTime(&t);
}

// Takes the date in the local time zone, so one moment can give different day numbers in different
// zones.
int convertToDate(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return -1;
    return julian_date(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

// Moves t to another day and keeps its local time of day. Summer time is worked out afresh for the
// new date; keeping the old flag could shift the hour when the move crosses a clock change.
std::time_t newDate(std::time_t t, int dayNumber) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return -1;
    int date[3];
    calendar_date(dayNumber, date);
    tm.tm_mday = date[0];
    tm.tm_mon = date[1] - 1;
    tm.tm_year = date[2] - 1900;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace pellum
