#pragma once
#include <QDateTime>
#include <QLatin1StringView>
#include <QStringView>
#include <optional>

// Reads an RFC 3339 time stamp as the VPN client prints it:
//   YYYY-MM-DDTHH:MM:SS[.f{1,9}](Z|+HH:MM|-HH:MM)
// ("T" and "Z" in either letter case). The fraction is kept to the
// millisecond (cut, not rounded). Any offset is accepted, including the odd
// historic ones of Go's zero time ("0000-12-31T16:07:02-07:52").
//
// Years are astronomical, as in RFC 3339: year 0000 is the year before 0001.
// QDate has no year 0 (its year -1 is 1 BC), so year 0000 comes out as QDate
// year -1; toSecsSinceEpoch() is right either way.
//
// Answers a valid QDateTime (UTC for "Z", else carrying the offset), or none
// for anything else: wrong shape, month 13, 30 February, hour 24, second 60,
// missing offset, junk after it.
std::optional<QDateTime> ParseRfc3339(QStringView text);
// The same for text already in single bytes (such as the client's UTF-8
// output: a byte that is not ASCII never fits the form).
std::optional<QDateTime> ParseRfc3339(QLatin1StringView text);
