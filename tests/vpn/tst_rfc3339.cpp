// Time stamps as the VPN client prints them.
#include "Rfc3339.h"

#include <QTest>

// Each row table also runs on the UTF-8 bytes of its text, read through QLatin1StringView, and
// must give the same answer.
class TestRfc3339 : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void parsesBytes_data();
    void parsesBytes();
    void rejectsBytes_data();
    void rejectsBytes();
    void yearZeroIsTheYearBeforeOne();
};

void TestRfc3339::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("msecs");  // since 1970-01-01T00:00:00Z
    QTest::addColumn<int>("offset");    // seconds ahead of UTC

    // The stamps of the fixtures.
    QTest::newRow("UTC, 6 digits") << "2023-04-02T18:11:52.640172Z" << Q_INT64_C(1680459112640) << 0;
    QTest::newRow("UTC, 1 digit") << "2023-04-02T18:12:30.1Z" << Q_INT64_C(1680459150100) << 0;
    QTest::newRow("Go zero time") << "0001-01-01T00:00:00Z" << Q_INT64_C(-62135596800000) << 0;
    QTest::newRow("+02:00, 2 digits") << "2026-10-25T02:41:19.03+02:00" << Q_INT64_C(1792888879030) << 7200;
    QTest::newRow("+01:00, 5 digits") << "2026-10-25T08:02:44.90001+01:00" << Q_INT64_C(1792911764900) << 3600;
    // +00:53 is 3180 s; 00:53:28 local is 00:00:28 UTC on the Go zero date, which is 28000 ms
    // after it.
    QTest::newRow("zero time at LMT +00:53") << "0001-01-01T00:53:28+00:53" << Q_INT64_C(-62135596772000) << 3180;
    // .999999999 gives 999 ms and never rolls over into the next second.
    QTest::newRow("9 digits, cut not rounded") << "2026-10-25T01:59:59.999999999+02:00"
                                               << Q_INT64_C(1792886399999) << 7200;
    QTest::newRow("9 digits") << "2026-10-25T09:58:40.118402915+01:00" << Q_INT64_C(1792918720118) << 3600;
    QTest::newRow("no fraction") << "2026-10-25T09:58:41+01:00" << Q_INT64_C(1792918721000) << 3600;
    // Zero time printed in a zone with an odd historic offset, falling in year 0000.
    QTest::newRow("year 0000, -07:52") << "0000-12-31T16:07:02-07:52" << Q_INT64_C(-62135596858000) << -28320;
    QTest::newRow("29 February of year 0000") << "0000-02-29T00:00:00Z" << Q_INT64_C(-62162121600000) << 0;
    QTest::newRow("odd offset -04:56, leap day") << "2024-02-29T23:59:59.123456789-04:56"
                                                 << Q_INT64_C(1709268959123) << -17760;
    QTest::newRow("lower-case t and z") << "2023-04-02t18:12:30.1z" << Q_INT64_C(1680459150100) << 0;
    // Calendar and offset bounds.
    QTest::newRow("29 February, 400th year") << "2000-02-29T12:00:00Z" << Q_INT64_C(951825600000) << 0;
    QTest::newRow("first instant of year 0000") << "0000-01-01T00:00:00Z" << Q_INT64_C(-62167219200000) << 0;
    // The offset is subtracted: 18:11:52 at +23:59 is 18:12:52 UTC on the day before, 86340000 ms
    // earlier.
    QTest::newRow("offset +23:59") << "2023-04-02T18:11:52+23:59" << Q_INT64_C(1680372772000) << 86340;
    QTest::newRow("offset -23:59") << "2023-04-02T18:11:52-23:59" << Q_INT64_C(1680545452000) << -86340;
    QTest::newRow("offset +00:00") << "2024-02-29T00:00:00+00:00" << Q_INT64_C(1709164800000) << 0;
    // The year limit applies to the written date: in UTC this instant falls in year 10000.
    QTest::newRow("last instant, behind UTC") << "9999-12-31T23:59:59.999-23:59" << Q_INT64_C(253402387139999)
                                              << -86340;
}

void TestRfc3339::parses()
{
    QFETCH(QString, text);
    QFETCH(qint64, msecs);
    QFETCH(int, offset);
    const std::optional<QDateTime> parsed = ParseRfc3339(text);
    QVERIFY(parsed.has_value());
    QVERIFY(parsed->isValid());
    QCOMPARE(parsed->toMSecsSinceEpoch(), msecs);
    // Every negative row is a whole second, so the truncating division here cannot disagree with
    // the parsed value.
    QCOMPARE(parsed->toSecsSinceEpoch(), msecs / 1000);
    QCOMPARE(parsed->offsetFromUtc(), offset);
}

void TestRfc3339::rejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("month 13") << "2023-13-02T18:11:52Z";
    QTest::newRow("month 0") << "2023-00-02T18:11:52Z";
    QTest::newRow("30 February") << "2024-02-30T00:00:00Z";
    QTest::newRow("29 February, common year") << "2023-02-29T00:00:00Z";
    QTest::newRow("29 February, century") << "1900-02-29T00:00:00Z";
    QTest::newRow("29 February of year 0001") << "0001-02-29T00:00:00Z";
    QTest::newRow("30 February of year 0000") << "0000-02-30T00:00:00Z";
    QTest::newRow("day 0") << "2023-04-00T18:11:52Z";
    QTest::newRow("day 32") << "2023-01-32T18:11:52Z";
    // The year must be exactly four ASCII digits, with no sign and no short form.
    QTest::newRow("sign in the year") << "-023-04-02T18:11:52Z";
    QTest::newRow("31 April") << "2023-04-31T00:00:00Z";
    QTest::newRow("hour 24") << "2023-04-02T24:00:00Z";
    QTest::newRow("minute 60") << "2023-04-02T23:60:00Z";
    QTest::newRow("second 60") << "2023-04-02T23:59:60Z";
    QTest::newRow("missing offset") << "2023-04-02T18:11:52";
    QTest::newRow("missing offset after fraction") << "2023-04-02T18:11:52.123";
    QTest::newRow("junk after Z") << "2023-04-02T18:11:52Zjunk";
    // No blanks are trimmed, before or after the stamp.
    QTest::newRow("junk after offset") << "2023-04-02T18:11:52+01:00 ";
    QTest::newRow("leading blank") << " 2023-04-02T18:11:52Z";
    QTest::newRow("dot without digits") << "2023-04-02T18:11:52.Z";
    // Nine fraction digits at most.
    QTest::newRow("10 fraction digits") << "2023-04-02T18:11:52.1234567890Z";
    QTest::newRow("offset without colon") << "2023-04-02T18:11:52+0100";
    QTest::newRow("offset hour 24") << "2023-04-02T18:11:52+24:00";
    QTest::newRow("offset minute 60") << "2023-04-02T18:11:52+01:60";
    QTest::newRow("space for T") << "2023-04-02 18:11:52Z";
    QTest::newRow("short year") << "923-04-02T18:11:52Z";
    // An Arabic-Indic digit is not accepted where an ASCII digit is required.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("2023-04-0\u0662T18:11:52Z");
    QTest::newRow("not a time") << "Connected";
}

void TestRfc3339::rejects()
{
    QFETCH(QString, text);
    QVERIFY(!ParseRfc3339(text).has_value());
}

// The client's output as bytes (UTF-8): the same answers as for text.
void TestRfc3339::parsesBytes_data()
{
    // The same rows as for text.
    parses_data();
}

void TestRfc3339::parsesBytes()
{
    QFETCH(QString, text);
    QFETCH(qint64, msecs);
    QFETCH(int, offset);
    const QByteArray bytes = text.toUtf8();
    // The bytes are handed over as Latin-1, so a non-ASCII character arrives as several Latin-1
    // characters; these rows expect it to be rejected all the same.
    const std::optional<QDateTime> parsed = ParseRfc3339(QLatin1StringView(bytes));
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->toMSecsSinceEpoch(), msecs);
    QCOMPARE(parsed->offsetFromUtc(), offset);
}

void TestRfc3339::rejectsBytes_data()
{
    rejects_data();
}

void TestRfc3339::rejectsBytes()
{
    QFETCH(QString, text);
    const QByteArray bytes = text.toUtf8();
    QVERIFY(!ParseRfc3339(QLatin1StringView(bytes)).has_value());
}

void TestRfc3339::yearZeroIsTheYearBeforeOne()
{
    // QDate has no year 0: the year before 1 is its year -1.
    const std::optional<QDateTime> parsed = ParseRfc3339(u"0000-12-31T16:07:02-07:52");
    QVERIFY(parsed.has_value());
    // Converting 16:07:02 at -07:52 to UTC gives 23:59:02, which does not cross midnight, so the
    // UTC date is the same QDate year -1.
    QCOMPARE(parsed->date(), QDate(-1, 12, 31));
    QCOMPARE(parsed->time(), QTime(16, 7, 2));
    QCOMPARE(parsed->toUTC().date(), QDate(-1, 12, 31));
    QCOMPARE(parsed->toUTC().time(), QTime(23, 59, 2));
}

QTEST_GUILESS_MAIN(TestRfc3339)
#include "tst_rfc3339.moc"
