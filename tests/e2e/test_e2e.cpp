// The whole program, from start to quit: it finds the client beside itself,
// makes its first status refresh, quits cleanly when the system asks it to
// (the session ends: SIGTERM; Ctrl+C in a terminal: SIGINT) and leaves its
// preferences file behind.
#include "FakeClient.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

#ifndef KYP_PROGRAM_PATH
#error "KYP_PROGRAM_PATH must name the built program"
#endif

namespace {

const QStringList GeometryKeys{"FEN_Principale_POS_Top", "FEN_Principale_POS_Left", "FEN_Principale_TAILLE_H",
                               "FEN_Principale_TAILLE_L"};

QByteArray withByteOrderMark(const QJsonObject &prefs)
{
    return "\xEF\xBB\xBF" + QJsonDocument(prefs).toJson(QJsonDocument::Compact);
}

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

    QTemporaryDir programDir;
    QTemporaryDir home;
    QVERIFY(programDir.isValid() && home.isValid());

    const QString program = programDir.filePath(QStringLiteral("KYPVPN"));
    QVERIFY(QFile::copy(QStringLiteral(KYP_PROGRAM_PATH), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ReadOwner));

    FakeClient client(QStringLiteral("netbird"), programDir.path());
    FakeClient::Reply connected;
    connected.outFile =
        FakeClient::fixture("status_v0.77_connected_mixed_p2p_relayed_idle_ipv6_berlin_dst_offsets.json");
    client.script("status", connected);

    const QDir root(home.filePath(".config/.KYPVPN"));
    QFile prefsFile(root.filePath("KYPVPN.prefs"));
    if (!savedBefore.isEmpty()) {
        QVERIFY(root.mkpath("."));
        QVERIFY(prefsFile.open(QIODevice::WriteOnly));
        prefsFile.write(withByteOrderMark(savedBefore));
        prefsFile.close();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    QVERIFY(process.waitForStarted(30000));

    const QStringList statusQuery{"status", "--json"};
    QTRY_VERIFY_WITH_TIMEOUT(client.calls().contains(statusQuery), 60000);
    QCOMPARE(process.state(), QProcess::Running);
    // The bounds a window opens with are saved once its frame is settled, at
    // most a second after it is shown.
    QTest::qWait(1500);

    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    QVERIFY(root.exists("CACHE"));
    QVERIFY(root.exists("TEMP"));
    QVERIFY(prefsFile.open(QIODevice::ReadOnly));
    QByteArray bytes = prefsFile.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    bytes.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    const QJsonObject prefs = document.object();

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
