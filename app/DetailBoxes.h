#pragma once
#include "NBPeer.h"
#include "NetBirdModule.h"
#include <QDateTime>
#include <QString>

// Texts of the two detail boxes of the main window: lines joined by the
// platform's line end, none after the last.

// The box for this node. Callers show it only while Connected is 1 or more.
QString NodeBoxText(const NetBirdModule::NBState &state);

// The box for one peer. Its last update time and the link's endpoints are shown
// only when that time, read in local time (see LocalUnixTime), is 1001 or more;
// a peer without a readable last update gets the box without them.
QString PeerBoxText(const NBPeer &peer);

// Seconds since 1970 of the wall-clock time that `when` shows in the local
// zone: its Unix time plus the local zone's offset from UTC at that instant.
// (At 1970-01-01T00:16:41 local time, Paris winter, it answers 1001.)
qint64 LocalUnixTime(const QDateTime &when);

// The local date and time, to the second, in ISO 8601 with the local offset:
// "2026-10-25T09:12:55+01:00".
QString LocalTimestamp(const QDateTime &when);
