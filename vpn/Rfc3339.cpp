#include "Rfc3339.h"

namespace {

char16_t unit(QStringView s, qsizetype i) { return s[i].unicode(); }
char16_t unit(QLatin1StringView s, qsizetype i) { return char16_t(uchar(s.data()[i])); }

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Value of count ASCII digits at pos; clears ok when one is not a digit.
template <class Text>
int digitsAt(Text s, qsizetype pos, int count, bool &ok)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = unit(s, pos + i);
        ok = ok && isDigit(c);
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool is(char16_t c, char16_t a, char16_t b = 0)
{
    return c == a || (b && c == b);
}

// The shape is checked here, character by character: Qt's ISO reader takes
// forms the client never prints and refuses year 0000, which it does print.
// The calendar (month lengths, leap years) and the instant are left to Qt.
template <class Text>
std::optional<QDateTime> parse(Text text)
{
    const auto s = [text](qsizetype i) { return unit(text, i); };

    // Fixed-width head: YYYY-MM-DDTHH:MM:SS, and at least one character after it.
    if (text.size() < 20)
        return std::nullopt;
    bool digits = true;
    const int year = digitsAt(text, 0, 4, digits);
    const int month = digitsAt(text, 5, 2, digits);
    const int day = digitsAt(text, 8, 2, digits);
    const int hour = digitsAt(text, 11, 2, digits);
    const int minute = digitsAt(text, 14, 2, digits);
    const int second = digitsAt(text, 17, 2, digits);
    if (!digits || !is(s(4), u'-') || !is(s(7), u'-') || !is(s(10), u'T', u't') || !is(s(13), u':')
        || !is(s(16), u':'))
        return std::nullopt;

    qsizetype pos = 19;
    int millis = 0;
    if (is(s(pos), u'.')) {
        ++pos;
        int count = 0;
        for (; pos < text.size() && isDigit(s(pos)); ++pos, ++count)
            if (count < 3)
                millis = millis * 10 + (s(pos) - u'0');
        if (count < 1 || count > 9)
            return std::nullopt;
        for (int i = count; i < 3; ++i)
            millis *= 10;
    }

    // Zone: Z, or +HH:MM / -HH:MM, and nothing after it.
    if (pos >= text.size())
        return std::nullopt;
    int offsetSeconds = 0;
    bool utc = false;
    if (is(s(pos), u'Z', u'z') && pos + 1 == text.size()) {
        utc = true;
    } else if ((is(s(pos), u'+') || is(s(pos), u'-')) && pos + 6 == text.size() && is(s(pos + 3), u':')) {
        bool ok = true;
        const int oh = digitsAt(text, pos + 1, 2, ok);
        const int om = digitsAt(text, pos + 4, 2, ok);
        if (!ok || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (is(s(pos), u'-') ? -1 : 1);
    } else {
        return std::nullopt;
    }

    // QDate has no year 0: astronomical 0000 is its year -1 (1 BC), which it
    // counts as a leap year, as the proleptic Gregorian calendar does.
    const QDate date(year == 0 ? -1 : year, month, day);
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Qt takes any offset here, not only the ±14:00 of QTimeZone.
    const QDateTime result = utc ? QDateTime(date, time, Qt::UTC)
                                 : QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace

std::optional<QDateTime> ParseRfc3339(QStringView text)
{
    return parse(text);
}

std::optional<QDateTime> ParseRfc3339(QLatin1StringView text)
{
    return parse(text);
}
