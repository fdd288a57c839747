// The whole program, from start to quit, on the offscreen platform: it finds
// the client beside itself, makes its first status refresh, quits cleanly
// when the system asks it to (the session ends: SIGTERM; Ctrl+C in a
// terminal: SIGINT) and leaves its preferences file behind.
#include "ProgramUnderTest.h"

#include <QtTest>

namespace {

const QStringList GeometryKeys{"FEN_Principale_POS_Top", "FEN_Principale_POS_Left", "FEN_Principale_TAILLE_H",
                               "FEN_Principale_TAILLE_L"};
const QStringList StatusQuery{"status", "--json"};

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void quitsOnTheSystemsRequestAndSavesItsPreferences_data();
    void quitsOnTheSystemsRequestAndSavesItsPreferences();
};

void TestEndToEnd::quitsOnTheSystemsRequestAndSavesItsPreferences_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QJsonObject>("savedBefore"); // empty: the first run, no file yet

    // An earlier run's file: its date and the window's bounds, which the
    // restore gives back to the window, must come through the run whole.
    // A first run (no file) saves the bounds the window opened with.
    const QJsonObject earlierRun{{"FEN_Principale_POS_Top", 120},
                                 {"FEN_Principale_POS_Left", 140},
                                 {"FEN_Principale_TAILLE_H", 400},
                                 {"FEN_Principale_TAILLE_L", 800},
                                 {"KYPVPN_FirstRUN", "2025-01-02T03:04:05.000+01:00"}};
    QTest::newRow("SIGTERM, first run") << int(SIGTERM) << QJsonObject();
    QTest::newRow("SIGINT, first run") << int(SIGINT) << QJsonObject();
    QTest::newRow("SIGTERM, earlier run") << int(SIGTERM) << earlierRun;
    QTest::newRow("SIGINT, earlier run") << int(SIGINT) << earlierRun;
}

void TestEndToEnd::quitsOnTheSystemsRequestAndSavesItsPreferences()
{
    QFETCH(int, signalNumber);
    QFETCH(QJsonObject, savedBefore);

    ProgramUnderTest program;
    FakeClient::Reply connected;
    connected.outFile =
        FakeClient::fixture("status_v0.77_connected_mixed_p2p_relayed_idle_ipv6_berlin_dst_offsets.json");
    program.client->script("status", connected);
    if (!savedBefore.isEmpty())
        program.writePrefs(savedBefore);

    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(program.client->calls().contains(StatusQuery), 60000);
    QCOMPARE(program.process().state(), QProcess::Running);
    // The bounds a window opens with are saved once its frame is settled, at
    // most a second after it is shown.
    QTest::qWait(1500);

    program.signal(signalNumber);
    QVERIFY(program.endedCleanly());

    QVERIFY(program.storeRoot().exists("CACHE"));
    QVERIFY(program.storeRoot().exists("TEMP"));
    const QJsonObject prefs = program.readPrefs();
    QVERIFY(prefs.value("KYPVPN_FirstRUN").isString());
    for (const QString &key : GeometryKeys)
        QVERIFY2(prefs.value(key).isDouble(), qPrintable(key));
    QVERIFY(prefs.value("FEN_Principale_TAILLE_L").toDouble() >= 736);
    QVERIFY(prefs.value("FEN_Principale_TAILLE_H").toDouble() >= 314);
    if (!savedBefore.isEmpty()) {
        QCOMPARE(prefs.value("KYPVPN_FirstRUN"), savedBefore.value("KYPVPN_FirstRUN"));
        for (const QString &key : GeometryKeys)
            QCOMPARE(prefs.value(key).toDouble(), savedBefore.value(key).toDouble());
    }
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_e2e.moc"
