// The client module against the fake client: locating the client, the four
// command lines, how each answer is judged, and what a status query leaves
// in the module state.
#include "BuildConfig.h"
#include "EndOfLine.h"
#include "FakeClient.h"
#include "NetBirdModule.h"
#include "StatusDescription.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

using namespace NetBirdModule;

// A Printing reply with empty inline output whose outFile is path; every test uses it to answer
// with a fixture or a temporary file.
static FakeClient::Reply printingFile(const QString &path, int exitCode = 0, int delayMs = 0)
{
    FakeClient::Reply reply = FakeClient::Printing({}, {}, exitCode, delayMs);
    reply.outFile = path;
    return reply;
}

namespace {

// A status document of n peers, all named differently.
QByteArray bigStatus(int n)
{
    // Counts are written as JSON numbers. Peer i's address spreads i over two octets, e.g. i =
    // 4999 gives 100.64.19.135. No peer has a direct member.
    QByteArray doc = R"({"peers":{"total":)" + QByteArray::number(n) + R"(,"connected":)" + QByteArray::number(n)
                     + R"(,"details":[)";
    for (int i = 0; i < n; ++i) {
        // A comma goes before every element but the first.
        if (i)
            doc += ',';
        doc += R"({"fqdn":"peer-)" + QByteArray::number(i) + R"(.nb.example","netbirdIp":"100.64.)"
               + QByteArray::number(i / 256) + '.' + QByteArray::number(i % 256)
               + R"(","publicKey":"K","status":"Connected","lastStatusUpdate":"2026-10-25T09:58:40.118402915+01:00",)"
                 R"("connectionType":"P2P","iceCandidateEndpoint":{"local":"10.0.0.1:51820","remote":"198.51.100.1:1"}})";
    }
    doc += R"(]},"netbirdIp":"100.64.255.1/10","fqdn":"big.nb.example"})";
    return doc;
}

// Two fixture names used by several tests; their peers differ in number (seven and three), which
// lets overlappingQueriesNeverMix tell the documents apart.
const char *const Doc077 = "status_v0.77_connected_mixed_p2p_relayed_idle_ipv6_berlin_dst_offsets.json";
const char *const Doc015 = "status_v0.15_first_json_shape_utc_direct_field.json";

} // namespace

// init() gives each test a fresh fake client and module state. m_messages collects every text that
// InitModule's message function is handed.
class TestModule : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void initModuleFindsTheClient();
    void initModuleReportsAMissingClient();
    void operationsBeforeInitModule_data();
    void operationsBeforeInitModule();
    void commandLines_data();
    void commandLines();
    void enrolmentKeyIsOneUnchangedArgument();
    void upJudgedByTheWordConnected_data();
    void upJudgedByTheWordConnected();
    void stopJudgedByExitCodeOnly_data();
    void stopJudgedByExitCodeOnly();
    void statusOfEachFixture_data();
    void statusOfEachFixture();
    void failedStatusKeepsTheEarlierState_data();
    void failedStatusKeepsTheEarlierState();
    void largeStatusLoads();
    void overlappingQueriesNeverMix();
    void stoppedStatusQueryPublishesNothing();

private:
    // Destroying the fake leaves no client at its program path, which
    // initModuleReportsAMissingClient relies on.
    std::unique_ptr<FakeClient> m_fake;
    QStringList m_messages;
};

// The state is reset and the fake created before InitModule runs, so InitModule finds this test's
// client.
void TestModule::init()
{
    ResetModuleState();
    m_messages.clear();
    m_fake = std::make_unique<FakeClient>();
    InitModule([this](const QString &text) { m_messages << text; });
}

// Destroys the fake first, then resets the state so the next test's init() starts from nothing.
void TestModule::cleanup()
{
    m_fake.reset();
    ResetModuleState();
}

void TestModule::initModuleFindsTheClient()
{
    // A client that is found produces no message at all.
    QCOMPARE(m_messages, QStringList{});
    QCOMPARE(NetbirdProgram(), QDir::toNativeSeparators(m_fake->path()));
    const NBState start = State();
    // Until a status query succeeds, Connected is -1 and there is no peer map.
    QCOMPARE(start.Connected, -1);
    QVERIFY(!start.Peers);
    QCOMPARE(start.NB_FQDN, QString());
    QCOMPARE(start.PEER_Total, 0);
}

void TestModule::initModuleReportsAMissingClient()
{
    m_fake.reset();
    ResetModuleState();
    // The expected path is the one the fake would have used, and the check that follows confirms
    // that nothing is there.
    const QString expected = QDir::toNativeSeparators(FakeClient::programPath("netbird"));
    QVERIFY(!QFile::exists(expected));
    InitModule([this](const QString &text) { m_messages << text; });
    // One message: a heading, the not-found text and the path, joined by EndOfLine.
    QCOMPARE(m_messages, QStringList{"ERREUR" + EndOfLine() + "Application Netbird Introuvable" + EndOfLine()
                                     + expected});
    QCOMPARE(NetbirdProgram(), expected);

    // The operations still run that path, and fail cleanly.
    QVERIFY(!NBStatus());
    // The failure text begins with the launch error and the missing path.
    QVERIFY(NBSH_LastMessage().startsWith("Impossible de lancer " + expected));
    QCOMPARE(Connected(), -1);
    QVERIFY(!Peers());
    // Each operation on the missing client fails and leaves the state as it was.
    QVERIFY(!NBStart());
    QVERIFY(NBSH_LastMessage().startsWith("Impossible de lancer " + expected));
    QVERIFY(!NBInit("https://m", "https://a", "key"));
    QVERIFY(!NBStop());

    InitModule({}); // no message function: nothing to show, no crash
    // The second InitModule called no message function and added nothing.
    QCOMPARE(m_messages.size(), 1);
}

void TestModule::operationsBeforeInitModule_data()
{
    QTest::addColumn<std::function<bool()>>("operation");
    QTest::newRow("status") << std::function<bool()>([] { return NBStatus(); });
    QTest::newRow("enrolment") << std::function<bool()>([] { return NBInit("https://m", "https://a", "k"); });
    QTest::newRow("connect") << std::function<bool()>([] { return NBStart(); });
    QTest::newRow("disconnect") << std::function<bool()>([] { return NBStop(); });
}

void TestModule::operationsBeforeInitModule()
{
    QFETCH(std::function<bool()>, operation);
    // The state is reset with no InitModule after it, so every operation must throw
    // NilObjectException before any client starts.
    ResetModuleState();
    QVERIFY(!NBStatusFromOutput("kept")); // puts a known text in the last message
    // Both scripted replies would succeed, so a failure can come only from the missing InitModule.
    m_fake->script("*", FakeClient::Printing("Connected"));
    m_fake->script("status", printingFile(FakeClient::fixture(Doc077)));
    QVERIFY_THROWS_EXCEPTION(NilObjectException, operation());
    // No client was started, and the last message and state still hold their earlier values.
    QCOMPARE(m_fake->calls(), QList<QStringList>{});
    QCOMPARE(NBSH_LastMessage(), QString("kept"));
    QCOMPARE(Connected(), -1);
    QVERIFY(!Peers());
}

void TestModule::commandLines_data()
{
    QTest::addColumn<std::function<bool()>>("operation");
    QTest::addColumn<QStringList>("args");
    // Connect uses the server address fixed at build time, and NB_URL_Default must return that
    // same address.
    const QString url = QStringLiteral(KYPVPN_DEFAULT_SERVER_URL);
    QCOMPARE(NB_URL_Default(), url);
    QTest::newRow("status") << std::function<bool()>([] { return NBStatus(); })
                            << QStringList{"status", "--json"};
    QTest::newRow("enrolment")
        << std::function<bool()>([] { return NBInit("https://mgmt.example:443", "https://admin.example:443", "K-1"); })
        << QStringList{"up", "--management-url", "https://mgmt.example:443", "--admin-url",
                       "https://admin.example:443", "-k", "K-1"};
    QTest::newRow("connect") << std::function<bool()>([] { return NBStart(); })
                             << QStringList{"up", "--admin-url", url, "--management-url", url};
    QTest::newRow("disconnect") << std::function<bool()>([] { return NBStop(); }) << QStringList{"down"};
}

void TestModule::commandLines()
{
    QFETCH(std::function<bool()>, operation);
    QFETCH(QStringList, args);
    // The answer is ignored; only the exact argument list of the one client call matters.
    operation();
    QCOMPARE(m_fake->calls(), QList<QStringList>{args});
}

void TestModule::enrolmentKeyIsOneUnchangedArgument()
{
    // The address holds %3 and the key holds placeholders and shell operators; neither may be
    // filled from the other or split.
    const QString key = R"(k e y "q" 'q' ; rm -rf ~ & | $(id) `id` %1 %2 %3 > out)";
    const QString addr = "https://host.example:443/%3";
    NBInit(addr, addr, key);
    const QStringList expected{"up", "--management-url", addr, "--admin-url", addr, "-k", key};
    QCOMPARE(m_fake->calls(), QList<QStringList>{expected});
}

void TestModule::upJudgedByTheWordConnected_data()
{
    QTest::addColumn<bool>("enrolment"); // else connect
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("answer");

    const QByteArray success = FakeClient::readFixture("up_success_stdout.txt");
    const QByteArray already = FakeClient::readFixture("up_already_connected_stdout.txt");
    const QByteArray noDaemon = FakeClient::readFixture("up_fail_daemon_not_running_stderr.txt");
    const QByteArray badKey = FakeClient::readFixture("up_fail_malformed_setup_key_stderr_v0.52plus.txt");
    const QByteArray revoked = FakeClient::readFixture("up_fail_unknown_or_revoked_setup_key_stderr_v0.52plus.txt");
    // Every row exists twice, for enrolment and for connect. newRow returns a reference, which the
    // lambda hands back as a pointer so that each row line can dereference it.
    for (bool enrolment : {true, false}) {
        const char *op = enrolment ? "enrolment" : "connect";
        auto row = [&](const char *name) { return &QTest::newRow(qPrintable(QString("%1: %2").arg(op, name))); };
        *row("success") << enrolment << success << QByteArray() << 0 << true;
        *row("already connected") << enrolment << already << QByteArray() << 0 << true;
        *row("upper case") << enrolment << QByteArray("CONNECTED\n") << QByteArray() << 0 << true;
        *row("punctuation around") << enrolment << QByteArray("state: (connected).") << QByteArray() << 0 << true;
        *row("non-zero exit still true") << enrolment << QByteArray("Connected\n") << QByteArray("warning\n") << 1
                                         << true;
        *row("word on standard error") << enrolment << QByteArray() << QByteArray("Connected") << 0 << true;
        *row("inside Disconnected") << enrolment << QByteArray("Disconnected\n") << QByteArray() << 0 << false;
        *row("inside a longer word") << enrolment << QByteArray("ConnectedPeers: 0") << QByteArray() << 0 << false;
        *row("empty output") << enrolment << QByteArray() << QByteArray() << 0 << false;
        *row("daemon not running") << enrolment << QByteArray() << noDaemon << 1 << false;
        *row("malformed key") << enrolment << QByteArray() << badKey << 1 << false;
        *row("revoked key") << enrolment << QByteArray() << revoked << 1 << false;
    }
}

// By these rows, success means "connected" as a whole word in any case, on either stream, whatever
// the exit code; Disconnected, ConnectedPeers and error texts do not count.
void TestModule::upJudgedByTheWordConnected()
{
    QFETCH(bool, enrolment);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);
    m_fake->script("up", FakeClient::Printing(out, err, exitCode));
    // A sentinel, so the test can see that NBInit overwrote output.
    QString output = "not handed back";
    const bool answer = enrolment ? NBInit(NB_URL_Default(), NB_URL_Default(), "key", {}, &output) : NBStart();
    QTEST(answer, "answer");
    // The last message is standard output followed by standard error.
    QCOMPARE(NBSH_LastMessage(), QString::fromUtf8(out + err));
    if (enrolment) // the enrolment's own output, whatever the last message holds later
        QCOMPARE(output, QString::fromUtf8(out + err));
    QCOMPARE(Connected(), -1); // only a status query changes the state
}

// For disconnect only the exit code counts: an error text with exit 0 succeeds, and a success text
// with exit 2 fails.
void TestModule::stopJudgedByExitCodeOnly_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("answer");
    QTest::newRow("success") << FakeClient::readFixture("down_success_stdout_v0.29plus.txt") << 0 << true;
    QTest::newRow("silent success (old clients)") << QByteArray() << 0 << true;
    QTest::newRow("exit 0 with an error text") << QByteArray("Error: something failed") << 0 << true;
    QTest::newRow("already down") << FakeClient::readFixture("down_fail_already_down_stderr.txt") << 1 << false;
    QTest::newRow("success text, exit 2") << QByteArray("Disconnected\n") << 2 << false;
    QTest::newRow("exit 255") << QByteArray() << 255 << false;
}

void TestModule::stopJudgedByExitCodeOnly()
{
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    // Sets a known last message, which NBStop must leave untouched.
    QVERIFY(!NBStatusFromOutput("before"));
    m_fake->script("down", FakeClient::Printing(out, {}, exitCode));
    QTEST(NBStop(), "answer");
    QCOMPARE(NBSH_LastMessage(), QString("before"));
}

void TestModule::statusOfEachFixture_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<qint64>("connected");
    QTest::addColumn<qint64>("peerConnected");
    QTest::addColumn<qint64>("peerTotal");
    QTest::addColumn<QStringList>("texts"); // fqdn, ip, daemon, cli, management, signal
    QTest::addColumn<QStringList>("peers");

    QTest::newRow("v0.15, first JSON shape, direct member")
        << Doc015 << 0 << true << 1LL << 1LL << 3LL
        << QStringList{"thinkpad-eli.nb.corp.example", "100.88.1.2/16", "0.15.3", "0.15.3",
                       "https://nb-mgmt.nbtest.example:33073", "https://nb-signal.nbtest.example:10000"}
        << QStringList{
               "office-gw.nb.corp.example|100.88.4.1|nPBw43MRoRcOVTm9pixWpjb83a41fXCsw4ocRl+9ShM=|1|1|1|||1680459112640@0",
               "phone-dana.nb.corp.example|100.88.17.230|9m8oHx1507cNZfzI5QUB3iDNb1mSmY+X8L98Bo8cnpE=|0|0|-1|||-62135596800000@0",
               "rpi-garage.nb.corp.example|100.88.20.5|dRqZnovIyfAzqjGqpLcOQ+5nHMIxObh2Gvi1xGahqTA=|0|0|-1|||1680459150100@0"};
    QTest::newRow("v0.60, after down")
        << "status_v0.60_disconnected_after_down_no_daemonStatus.json" << 0 << true << 0LL << 0LL << 0LL
        << QStringList{"", "", "0.60.9", "0.60.9", "https://nb-mgmt.nbtest.example:443",
                       "https://nb-signal.nbtest.example:443"}
        << QStringList{};
    // Exit code 1 does not stop a JSON document from being read.
    QTest::newRow("v0.74, needs login, exit 1 read all the same")
        << "status_v0.74_needslogin_not_logged_in.json" << 1 << true << 0LL << 0LL << 0LL
        << QStringList{"", "", "0.74.2", "0.74.2", "https://nb-mgmt.nbtest.example:443", ""} << QStringList{};
    QTest::newRow("v0.77, newest shape")
        << Doc077 << 0 << true << 1LL << 4LL << 7LL
        << QStringList{"ws-ana.nb.corp.example", "100.92.14.7/16", "0.77.1", "0.77.1",
                       "https://nb-mgmt.nbtest.example:443", "https://nb-signal.nbtest.example:443"}
        << QStringList{
               "build-01.nb.corp.example|100.92.3.18|/OkT5P5zR+tzj0z2Q6kvt0VquVQtG8R9/llsHXmc1cU=|1|1|1|192.168.10.21:51820|192.168.10.40:51820|1792888879030@7200",
               "nas-home.nb.corp.example|100.92.7.201|U5fqJXaJn9PJJWIatLERsw7v+EPUywZSow8ULzVN5Y4=|1|0|0|||1792911764900@3600",
               "ops-jump.nb.corp.example|100.92.9.14|HQ/fhC6naYij/dnk5MYKY6ZlfEQNBf6Vq0CFB7a74tw=|1|1|1|[2001:db8:a0b:12f0::1]:51820|[2001:db8:feed:2::9]:51820|1792915975200@3600",
               "printer-gw.nb.corp.example|100.92.12.3|vciOqqTomx/mRxFjl3+xWD40xKSr1pyhPXaXgW/n5os=|0|0|-1|||-62135596772000@3180",
               "laptop-ben.nb.corp.example|100.92.20.77|vQUyPUpzw8UvJ8HOlZRW18BJgfDLgk89dWJSGgsaT3k=|0|0|-1|||1792886399999@7200",
               "db-replica.nb.corp.example|100.92.31.5|KS733wIwPseoSmExGa+AjRGoDgKsIyQuAiGcntBc7Bw=|0|0|-1|||1792918720118@3600",
               "kiosk-7.nb.corp.example|100.92.40.9|/SphD+aPIGLYdAaxhm2pItDOfIGiMgVAx4/CVWXi47I=|1|1|1|192.168.10.21:51820|192.168.10.77:40112|1792918721000@3600"};
    // Output that is not JSON fails and leaves the initial state: Connected -1, no peers, empty
    // texts.
    QTest::newRow("plain text of old clients needing login")
        << "status_json_stdout_is_plain_text_when_needslogin_v0.66_and_older.txt" << 0 << false << -1LL << 0LL << 0LL
        << QStringList{"", "", "", "", "", ""} << QStringList{};
    QTest::newRow("daemon not running")
        << "status_json_fail_daemon_not_running_stderr.txt" << 1 << false << -1LL << 0LL << 0LL
        << QStringList{"", "", "", "", "", ""} << QStringList{};
}

void TestModule::statusOfEachFixture()
{
    QFETCH(QString, fixture);
    QFETCH(int, exitCode);
    QFETCH(bool, answer);
    // Each row starts from init()'s fresh state, so the failing rows compare against the initial
    // values.
    m_fake->script("status", printingFile(FakeClient::fixture(fixture), exitCode));
    QCOMPARE(NBStatus(), answer);

    const NBState s = State();
    QTEST(s.Connected, "connected");
    QTEST(s.PEER_Connected, "peerConnected");
    QTEST(s.PEER_Total, "peerTotal");
    QTEST((QStringList{s.NB_FQDN, s.NB_IP, s.NB_Version_Daemon, s.NB_Version_CLI, s.NB_URL_Manage, s.NB_URL_Signal}),
          "texts");
    QTEST(describe(s.Peers), "peers");
    // A successful query clears the last message; a failed one stores the client's raw output
    // there.
    if (answer) {
        QVERIFY(s.Peers); // empty, not none, when the client lists no peer
        QCOMPARE(NBSH_LastMessage(), QString());
    } else {
        QVERIFY(!s.Peers);
        QCOMPARE(NBSH_LastMessage(), QString::fromUtf8(FakeClient::readFixture(fixture)));
    }
}

void TestModule::failedStatusKeepsTheEarlierState_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastMessage");

    const QByteArray good = FakeClient::readFixture(Doc077);
    // Every row is output that cannot be read. It must leave the earlier state whole and become
    // the last message.
    QTest::newRow("not JSON") << QByteArray("Error: boom\n") << 1 << "Error: boom\n";
    QTest::newRow("empty output") << QByteArray() << 1 << "";
    QTest::newRow("truncated document") << good.left(good.size() / 2) << 0 << QString::fromUtf8(good.left(good.size() / 2));
    QTest::newRow("top-level array") << QByteArray("[1,2]") << 0 << "[1,2]";
    // The lone 0xC3 lacks its continuation byte; the expected message is whatever fromUtf8 makes
    // of these bytes.
    const QByteArray badUtf8 = "{\"fqdn\":\"caf\xc3\"}";
    QTest::newRow("invalid UTF-8") << badUtf8 << 0 << QString::fromUtf8(badUtf8);
    // "Error: " followed by 6 MiB of 'z', a large non-JSON answer.
    const QByteArray garbage = QByteArray("Error: ").repeated(1) + QByteArray(6 * 1024 * 1024, 'z');
    QTest::newRow("several MB of text") << garbage << 0 << QString::fromUtf8(garbage);
}

void TestModule::failedStatusKeepsTheEarlierState()
{
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    // The output goes through a file so that the fake prints these exact bytes.
    QTemporaryDir dir;
    QFile file(dir.filePath("out"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(out);
    file.close();

    // A good query first, so the failing one has a state with Connected 1 and seven peers to keep.
    m_fake->script("status", printingFile(FakeClient::fixture(Doc077)));
    QVERIFY(NBStatus());
    const NBState before = State();

    m_fake->script("status", printingFile(file.fileName(), exitCode));
    QVERIFY(!NBStatus());
    const NBState after = State();
    QCOMPARE(after.Connected, 1);
    QCOMPARE(after.NB_FQDN, before.NB_FQDN);
    QCOMPARE(after.NB_IP, before.NB_IP);
    QCOMPARE(after.PEER_Total, before.PEER_Total);
    QCOMPARE(after.NB_URL_Signal, before.NB_URL_Signal);
    QVERIFY(after.Peers == before.Peers); // the very same map
    QTEST(NBSH_LastMessage(), "lastMessage");
}

void TestModule::largeStatusLoads()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("big.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 5000 peers; the test expects index 4999 to hold the last peer written, and Direct to come
    // from P2P because no direct member is given.
    file.write(bigStatus(5000));
    file.close();
    m_fake->script("status", printingFile(file.fileName()));
    QVERIFY(NBStatus());
    const NBState s = State();
    QCOMPARE(s.PEER_Total, 5000);
    QCOMPARE(s.Peers->size(), 5000);
    QCOMPARE(s.Peers->at(4999).PeerName, QString("peer-4999.nb.example"));
    QVERIFY(s.Peers->at(4999).Direct);
}

void TestModule::overlappingQueriesNeverMix()
{
    // Which document a state belongs to: 0 none yet, 1 and 2 the two
    // documents, -1 a mix of items from different ones.
    auto whose = [](const NBState &s) {
        // Matches the state init() leaves, before either query has published.
        if (s.Connected == -1 && !s.Peers && s.NB_IP.isEmpty() && s.PEER_Total == 0)
            return 0;
        if (!s.Peers || s.Peers->isEmpty())
            return -1;
        // Top-level fields and the peer map must all come from the same document; a state with the
        // fields of one and the peers of the other falls through to -1.
        if (s.NB_IP == "100.92.14.7/16" && s.NB_FQDN == "ws-ana.nb.corp.example" && s.PEER_Total == 7
            && s.Peers->size() == 7 && s.Peers->at(0).PeerName == "build-01.nb.corp.example")
            return 1;
        if (s.NB_IP == "100.88.1.2/16" && s.NB_FQDN == "thinkpad-eli.nb.corp.example" && s.PEER_Total == 3
            && s.Peers->size() == 3 && s.Peers->at(0).PeerName == "office-gw.nb.corp.example")
            return 2;
        return -1;
    };

    std::atomic<bool> stop{false};
    std::atomic<int> mixes{0};
    // Polls State() without pause while both queries run; each torn snapshot counts as a mix.
    std::thread reader([&] {
        while (!stop)
            if (whose(State()) < 0)
                ++mixes;
    });

    // The worker's client answers late with one document; meanwhile the
    // main thread's query gets the other one at once.
    m_fake->script("status", printingFile(FakeClient::fixture(Doc077), 0, 500));
    std::atomic<bool> workerAnswer{false};
    std::thread worker([&] { workerAnswer = NBStatus(); });
    // Waits up to 10 s until the worker's client has been started.
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->calls().size() == 1, 10000);
    QTest::qWait(100); // let the worker's client read its script first
    m_fake->script("status", printingFile(FakeClient::fixture(Doc015)));
    // Both queries must succeed, and the final state must be one whole document, whichever it is.
    const bool mainAnswer = NBStatus();
    worker.join();
    stop = true;
    reader.join();

    QVERIFY(workerAnswer);
    QVERIFY(mainAnswer);
    QCOMPARE(mixes.load(), 0);
    QVERIFY(whose(State()) > 0);
}

void TestModule::stoppedStatusQueryPublishesNothing()
{
    m_fake->script("status", printingFile(FakeClient::fixture(Doc077)));
    QVERIFY(NBStatus());
    QVERIFY(!NBStatusFromOutput("kept")); // a known last message
    const NBState before = State();

    // The client would answer another document, much later: the stop comes first.
    m_fake->script("status", printingFile(FakeClient::fixture(Doc015), 0, 60000));
    // The stopper waits in 10 ms steps until the fake has recorded the call, then requests the
    // stop. The stopped query must fail without publishing the second document or changing the
    // last message.
    std::stop_source stop;
    std::thread stopper([&] {
        while (m_fake->calls().isEmpty())
            QThread::msleep(10);
        stop.request_stop();
    });
    const bool answer = NBStatus(stop.get_token());
    stopper.join();
    QVERIFY(!answer);
    QVERIFY(State().Peers == before.Peers);
    QCOMPARE(State().NB_FQDN, before.NB_FQDN);
    QCOMPARE(NBSH_LastMessage(), QString("kept"));
}

QTEST_GUILESS_MAIN(TestModule)
#include "tst_module.moc"
