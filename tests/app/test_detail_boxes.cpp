/*
 * Checks the text of the two detail boxes and the local-time conversion they rest on:
 * LocalUnixTime gives the seconds that an instant's local wall clock would show if read as UTC,
 * and PeerBoxText uses that number to decide whether a peer's last update is shown. Each test
 * pairs a _data table of inputs with one exact comparison, and the helpers below build the
 * expected boxes so the layout is written once. Every expected value assumes the Europe/Paris
 * zone, which initTestCase checks before anything else.
 */
#include "DetailBoxes.h"
#include "EndOfLine.h"

#include <QTest>
#include <QTimeZone>

// QTest::addColumn and QFETCH need both types registered as metatypes.
Q_DECLARE_METATYPE(NBPeer)
Q_DECLARE_METATYPE(NetBirdModule::NBState)

// Runs with TZ=Europe/Paris (ctest): 1970 was CET (+01:00) all year, 2026 has
// summer time until 25 October 03:00.
class TestDetailBoxes : public QObject {
    Q_OBJECT

private:
    // join puts separators only between lines and never after the last one, which peerBox also
    // checks on the real output.
    static QString lines(const QStringList &l) { return l.join(EndOfLine()); }

    // Only the name, the two flags and the last update vary between rows; the addresses stay fixed
    // so every expected box can spell them out.
    static NBPeer peer(const QString &name, bool status, bool direct, std::optional<QDateTime> lastUpdate)
    {
        NBPeer p;
        p.PeerName = name;
        p.IP = QStringLiteral("100.92.14.9");
        p.PUBLIC_IP_Local = QStringLiteral("192.168.1.20:51820");
        p.PUBLIC_IP_Remote = QStringLiteral("[2001:db8::7]:51820");
        p.PublicKey = QStringLiteral("not shown");
        p.ConnectionType = 1;
        p.Status = status;
        p.Direct = direct;
        p.LastUpdate = std::move(lastUpdate);
        return p;
    }

    // Five lines: no time, no endpoints.
    static QString shortBox(const QString &name, const QString &status)
    {
        return lines({name, "-----", "Netbird IP   : 100.92.14.9", "-----", status});
    }

    // Eight lines: the time and both endpoints sit between the Netbird IP line and the closing
    // rule, with labels padded so the colons line up.
    static QString longBox(const QString &name, const QString &time, const QString &status)
    {
        return lines({name, "-----", "Netbird IP   : 100.92.14.9",
                      "Dernière MAJ : " + time,
                      "IP Locale    : 192.168.1.20:51820",
                      "IP Distante  : [2001:db8::7]:51820",
                      "-----", status});
    }

    // The instant is given in UTC, so its local reading depends only on the Paris offset of that
    // date.
    static QDateTime utc(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC); }

private slots:
    void initTestCase()
    {
        // Any other system zone would shift every expected offset below.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Paris"));
    }

    void localUnixTime_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<qint64>("expected");
        // 16 min 40 s after local midnight gives 16*60 + 40 = 1000.
        QTest::newRow("local wall clock 00:16:40") << QDateTime(QDate(1970, 1, 1), QTime(0, 16, 40)) << qint64(1000);
        // -2599 s is 23:16:41 UTC on 31 December 1969, which is 00:16:41 in Paris at +01:00, so
        // 1001.
        QTest::newRow("UTC instant, winter +1h") << utc(-2599) << qint64(1001);
        QTest::newRow("UTC instant, summer +2h") << utc(1784037600) << qint64(1784037600 + 7200);
        // 05:16:41 at +05:00 is 00:16:41 UTC, 01:16:41 in Paris: 3600 + 1001 = 4601; the value's
        // own offset plays no part.
        QTest::newRow("own offset +05:00: read in the local zone") << QDateTime(QDate(1970, 1, 1), QTime(5, 16, 41), QTimeZone(5 * 3600)) << qint64(4601);
        // From 1 June 1969 at noon to 1970: -214*86400 + 43200 = -18446400, so values before 1970
        // come out negative, not clamped.
        QTest::newRow("before 1970") << QDateTime(QDate(1969, 6, 1), QTime(12, 0)) << qint64(-18446400);
    }

    void localUnixTime()
    {
        QFETCH(QDateTime, when);
        QFETCH(qint64, expected);
        QCOMPARE(LocalUnixTime(when), expected);
    }

    void nodeBox_data()
    {
        QTest::addColumn<NetBirdModule::NBState>("state");
        QTest::addColumn<QString>("expected");

        NetBirdModule::NBState s;
        s.Connected = 1;
        s.NB_FQDN = "laptop-anna.netbird.cloud";
        s.PEER_Connected = 2;
        s.PEER_Total = 5;
        s.NB_IP = "100.92.14.7/16";
        s.NB_URL_Manage = "https://api.netbird.io:443";
        s.NB_URL_Signal = "signal.netbird.io:443";
        s.NB_Version_Daemon = "0.77.0";
        s.NB_Version_CLI = "0.77.1";
        QTest::newRow("connected 2 of 5") << s << lines({
            "laptop-anna.netbird.cloud", "-----",
            "Connecté / Total : 2 / 5", "-----",
            "Netbird IP : 100.92.14.7/16",
            "Management : https://api.netbird.io:443",
            "Signal : signal.netbird.io:443", "-----",
            "Service Version : 0.77.0",
            "CLI Version : 0.77.1"});

        NetBirdModule::NBState empty;
        empty.Connected = 1;
        // 12345678901 needs more than 32 bits and must be printed whole; the connected count left
        // at its default prints as 0, and texts left empty leave nothing after their colons.
        empty.PEER_Total = 12345678901;
        QTest::newRow("empty texts, large count") << empty << lines({
            "", "-----", "Connecté / Total : 0 / 12345678901", "-----",
            "Netbird IP : ", "Management : ", "Signal : ", "-----",
            "Service Version : ", "CLI Version : "});
    }

    void nodeBox()
    {
        QFETCH(NetBirdModule::NBState, state);
        QFETCH(QString, expected);
        QCOMPARE(NodeBoxText(state), expected);
    }

    void peerBox_data()
    {
        QTest::addColumn<NBPeer>("p");
        QTest::addColumn<QString>("expected");

        const QString off = "Status : Déconnecté";
        const QString relay = "Status : Connecté (via Relais)";
        const QString direct = "Status : Connecté (Direct)";
        const QString name = "srv-berlin.netbird.cloud";

        // The threshold is on local time: 00:16:40 local (23:16:40 UTC the day before).
        QTest::newRow("t = 1000: short")
            << peer(name, true, true, QDateTime(QDate(1970, 1, 1), QTime(0, 16, 40))) << shortBox(name, direct);
        // One second more gives the long box, so the time is shown only when the local time is
        // above 1000.
        QTest::newRow("t = 1001: long")
            << peer(name, true, true, QDateTime(QDate(1970, 1, 1), QTime(0, 16, 41)))
            << longBox(name, "1970-01-01T00:16:41+01:00", direct);
        // The Unix time is negative here, yet the local reading, 1001, decides.
        QTest::newRow("Unix time below 1001, local t = 1001: long")
            << peer(name, true, false, utc(-2599)) << longBox(name, "1970-01-01T00:16:41+01:00", relay);
        // utc(1000) is 00:16:40 UTC, 01:16:40 in Paris, so 4600 and the long box.
        QTest::newRow("Unix time 1000 is local t = 4600: long")
            << peer(name, true, false, utc(1000)) << longBox(name, "1970-01-01T01:16:40+01:00", relay);
        QTest::newRow("negative t") << peer(name, true, true, utc(-86400 * 200)) << shortBox(name, direct);
        // The client's zero time, year one, lies far below the threshold; an offline peer shows
        // Déconnecté whatever Direct says.
        QTest::newRow("zero time of the client")
            << peer(name, false, false, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)) << shortBox(name, off);
        QTest::newRow("no last update") << peer(name, true, false, std::nullopt) << shortBox(name, relay);
        // A default-built QDateTime is invalid and gives the short box, as no value does.
        QTest::newRow("invalid last update") << peer(name, true, false, QDateTime()) << shortBox(name, relay);

        // Status first, then Direct.
        const QDateTime summer = QDateTime::fromString("2026-07-14T12:00:00.999Z", Qt::ISODateWithMs);
        // The milliseconds are dropped and 12:00 UTC shows as 14:00 at the summer offset +02:00.
        const QString summerText = "2026-07-14T14:00:00+02:00";
        // Status is read first: offline wins whether Direct is set or not; only a connected peer
        // shows Direct or Relais.
        QTest::newRow("offline, direct") << peer(name, false, true, summer) << longBox(name, summerText, off);
        QTest::newRow("offline, not direct") << peer(name, false, false, summer) << longBox(name, summerText, off);
        QTest::newRow("connected, relayed") << peer(name, true, false, summer) << longBox(name, summerText, relay);
        QTest::newRow("connected, direct") << peer(name, true, true, summer) << longBox(name, summerText, direct);

        // Shown in the local zone, whatever offset the client wrote; the day
        // summer time ends.
        QTest::newRow("client offset +02:00, local winter time")
            << peer(name, true, true, QDateTime::fromString("2026-10-25T10:12:55+02:00", Qt::ISODate))
            << longBox(name, "2026-10-25T09:12:55+01:00", direct);
        // 23:30 at -07:00 is 06:30 UTC on 6 January, 07:30 in Paris, so the date moves on a day.
        QTest::newRow("client offset -07:00")
            << peer(name, true, true, QDateTime::fromString("2026-01-05T23:30:00-07:00", Qt::ISODate))
            << longBox(name, "2026-01-06T07:30:00+01:00", direct);

        QTest::newRow("empty name") << peer("", false, false, std::nullopt) << shortBox("", off);

        // Cleared addresses keep their lines with nothing after the colon; the summer time still
        // makes it the long box.
        NBPeer bare = peer(name, true, true, summer);
        bare.IP.clear();
        bare.PUBLIC_IP_Local.clear();
        bare.PUBLIC_IP_Remote.clear();
        QTest::newRow("empty values") << bare << lines({name, "-----", "Netbird IP   : ",
            "Dernière MAJ : " + summerText, "IP Locale    : ", "IP Distante  : ", "-----", direct});
    }

    void peerBox()
    {
        QFETCH(NBPeer, p);
        QFETCH(QString, expected);
        const QString text = PeerBoxText(p);
        QCOMPARE(text, expected);
        QVERIFY(!text.endsWith(EndOfLine()));
    }
};

// The box texts need no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestDetailBoxes)
#include "test_detail_boxes.moc"
