#include "Rfc3339.h"

namespace {

char16_t unit(QStringView s, qsizetype i) { return s[i].unicode(); }
char16_t unit(QLatin1StringView s, qsizetype i) { return char16_t(uchar(s.data()[i])); }

// Value of count ASCII digits at pos, or -1.
template <class Text>
int digitsAt(Text s, qsizetype pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = unit(s, pos + i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool isLeap(qint64 y) // astronomical year
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(qint64 y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the given proleptic Gregorian date (astronomical year).
qint64 daysFromCivil(qint64 y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool is(char16_t c, char16_t a, char16_t b = 0)
{
    return c == a || (b && c == b);
}

template <class Text>
std::optional<QDateTime> parse(Text text)
{
    const auto s = [text](qsizetype i) { return unit(text, i); };

    // Fixed part: YYYY-MM-DDTHH:MM:SS, and at least one character after it.
    if (text.size() < 20)
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59
        || !is(s(4), u'-') || !is(s(7), u'-') || !is(s(10), u'T', u't')
        || !is(s(13), u':') || !is(s(16), u':'))
        return std::nullopt;
    if (day > daysInMonth(year, month))
        return std::nullopt;

    qsizetype pos = 19;
    int millis = 0;
    if (is(s(pos), u'.')) {
        ++pos;
        int digits = 0;
        while (pos < text.size() && s(pos) >= u'0' && s(pos) <= u'9') {
            if (digits < 3)
                millis = millis * 10 + (s(pos) - u'0');
            ++digits;
            ++pos;
        }
        if (digits < 1 || digits > 9)
            return std::nullopt;
        for (int i = digits; i < 3; ++i)
            millis *= 10;
    }

    // Zone: Z, or +HH:MM / -HH:MM, and nothing after it.
    if (pos >= text.size())
        return std::nullopt;
    int offsetSeconds = 0;
    bool utc = false;
    if (is(s(pos), u'Z', u'z') && pos + 1 == text.size()) {
        utc = true;
    } else if ((is(s(pos), u'+') || is(s(pos), u'-')) && pos + 6 == text.size()
               && is(s(pos + 3), u':')) {
        const int oh = digitsAt(text, pos + 1, 2);
        const int om = digitsAt(text, pos + 4, 2);
        if (oh < 0 || oh > 23 || om < 0 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (is(s(pos), u'-') ? -1 : 1);
    } else {
        return std::nullopt;
    }

    const qint64 localSecs = daysFromCivil(year, month, day) * 86400 + hour * 3600
                             + minute * 60 + second;
    const qint64 msecs = (localSecs - offsetSeconds) * 1000 + millis;
    QDateTime result = utc ? QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)
                           : QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetSeconds);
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
