// Reading the client's status document without running the client: members
// that are absent or of an unexpected type, broken documents, duplicates.
#include "StatusDescription.h"
#include "StatusDocument.h"

#include <QTest>

using NetBirdModule::NBState;

namespace {

// Every document built here has netbirdIp as a text, so Connected reads 1 in it, and the given
// details become the peers' details member.
QByteArray withPeers(const QByteArray &details)
{
    return R"({"netbirdIp":"100.1.1.1/16","peers":{"details":)" + details + "}}";
}

} // namespace

class TestStatusDocument : public QObject {
    Q_OBJECT
private slots:
    void notLoaded_data();
    void notLoaded();
    void topLevel_data();
    void topLevel();
    void peers_data();
    void peers();
    void duplicateNamesKeepFirstPlaceAndLastValues();
    void membersTwiceAndEscapes_data();
    void membersTwiceAndEscapes();
};

void TestStatusDocument::notLoaded_data()
{
    QTest::addColumn<QByteArray>("output");
    // Each row must leave ParseStatusDocument without a value: empty or non-JSON output, a top
    // level that is not an object, bad UTF-8, anything after the object, or a number no double can
    // hold.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Daemon status: NeedsLogin\n");
    QTest::newRow("truncated") << QByteArray(R"({"peers":{"total":3,"connected":1,"details":[{"fqdn":"a")");
    QTest::newRow("top-level array") << QByteArray(R"([{"fqdn":"a"}])");
    QTest::newRow("top-level number") << QByteArray("42");
    QTest::newRow("top-level string") << QByteArray(R"("x")");
    QTest::newRow("invalid UTF-8") << QByteArray("{\"fqdn\":\"a\xff\xfe\"}");
    QTest::newRow("junk after the object") << QByteArray(R"({"fqdn":"a"} {"fqdn":"b"})");
    QTest::newRow("number out of range") << QByteArray(R"({"peers":{"total":1e999}})");
}

void TestStatusDocument::notLoaded()
{
    QFETCH(QByteArray, output);
    QVERIFY(!ParseStatusDocument(output).has_value());
}

void TestStatusDocument::topLevel_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<qint64>("connected");
    QTest::addColumn<qint64>("peerConnected");
    QTest::addColumn<qint64>("peerTotal");
    QTest::addColumn<QString>("fqdn");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("manage");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("versions"); // daemon + "/" + cli

    // These are the bounds that counters are held to: values outside qint32 become these, not
    // wrapped values.
    const qint64 max32 = std::numeric_limits<qint32>::max(), min32 = std::numeric_limits<qint32>::min();
    // In these rows Connected is 1 just where netbirdIp is a text, even a blank one; an empty
    // object reads 0 everywhere and "/" for the versions.
    QTest::newRow("empty object") << QByteArray("{}") << 0LL << 0LL << 0LL << "" << "" << "" << "" << "/";
    QTest::newRow("all members")
        << QByteArray(R"({"fqdn":"me","netbirdIp":"100.1.2.3/16","daemonVersion":"0.1","cliVersion":"0.2",)"
                      R"("management":{"url":"https://m"},"signal":{"url":"https://s"},"peers":{"connected":2,"total":5}})")
        << 1LL << 2LL << 5LL << "me" << "100.1.2.3/16" << "https://m" << "https://s" << "0.1/0.2";
    QTest::newRow("texts kept as printed, blanks included")
        << QByteArray(R"({"fqdn":" me ","netbirdIp":" "})") << 1LL << 0LL << 0LL << " me " << " " << "" << "" << "/";
    // A member of the wrong type reads as an empty text, not as its JSON spelled out: 42 does not
    // become "42".
    QTest::newRow("texts of other types read as empty")
        << QByteArray(R"({"fqdn":{"a":1},"netbirdIp":42,"daemonVersion":true,"cliVersion":null,)"
                      R"("management":{"url":["x"]},"signal":{"url":7}})")
        << 0LL << 0LL << 0LL << "" << "" << "" << "" << "/";
    QTest::newRow("management and signal not objects")
        << QByteArray(R"({"management":"https://m","signal":["https://s"]})")
        << 0LL << 0LL << 0LL << "" << "" << "" << "" << "/";
    // Counter texts are read as numbers with blanks around them allowed: " -12 " gives -12, while
    // "7a" in the next row gives 0.
    QTest::newRow("counters as texts") << QByteArray(R"({"peers":{"connected":"7","total":" -12 "}})")
                                       << 0LL << 7LL << -12LL << "" << "" << "" << "" << "/";
    QTest::newRow("counters as non-numeric texts, bools, null")
        << QByteArray(R"({"peers":{"connected":"7a","total":true}})") << 0LL << 0LL << 0LL << "" << "" << "" << ""
        << "/";
    // 3.9 becomes 3 and -2.5 becomes -2: the fraction is dropped, not rounded.
    QTest::newRow("fractions cut toward zero") << QByteArray(R"({"peers":{"connected":3.9,"total":-2.5}})")
                                               << 0LL << 3LL << -2LL << "" << "" << "" << "" << "/";
    // 4294967297 would wrap to 1 in 32 bits; it must read as the largest qint32 instead, and -1e12
    // as the smallest.
    QTest::newRow("counters held to 32 bits")
        << QByteArray(R"({"peers":{"connected":4294967297,"total":-1e12}})")
        << 0LL << max32 << min32 << "" << "" << "" << "" << "/";
    QTest::newRow("counter text beyond 64 bits")
        << QByteArray(R"({"peers":{"connected":"99999999999999999999999","total":"-99999999999999999999999"}})")
        << 0LL << max32 << min32 << "" << "" << "" << "" << "/";
    // The bounds themselves pass unchanged, so the clamp does not shave one off either end.
    QTest::newRow("32-bit bounds exact") << QByteArray(R"({"peers":{"connected":2147483647,"total":-2147483648}})")
                                         << 0LL << max32 << min32 << "" << "" << "" << "" << "/";
    // A peers member that is not an object leaves both counters at 0 but does not affect the other
    // members.
    QTest::newRow("peers not an object") << QByteArray(R"({"peers":"many","netbirdIp":"100.1.1.1"})")
                                         << 1LL << 0LL << 0LL << "" << "100.1.1.1" << "" << "" << "/";
}

void TestStatusDocument::topLevel()
{
    QFETCH(QByteArray, output);
    const std::optional<NBState> state = ParseStatusDocument(output);
    QVERIFY(state.has_value());
    QTEST(state->Connected, "connected");
    QTEST(state->PEER_Connected, "peerConnected");
    QTEST(state->PEER_Total, "peerTotal");
    QTEST(state->NB_FQDN, "fqdn");
    QTEST(state->NB_IP, "ip");
    QTEST(state->NB_URL_Manage, "manage");
    QTEST(state->NB_URL_Signal, "signal");
    QTEST(state->NB_Version_Daemon + "/" + state->NB_Version_CLI, "versions");
    // Peers is set even when the document names no peers.
    QVERIFY(state->Peers);
}

void TestStatusDocument::peers_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("peers");

    // A missing or unusable details member, in any of these four forms, gives an empty peer list
    // rather than a failed read.
    QTest::newRow("details absent") << QByteArray(R"({"peers":{"total":2}})") << QStringList{};
    QTest::newRow("details null") << withPeers("null") << QStringList{};
    QTest::newRow("details an object") << withPeers(R"({"fqdn":"a"})") << QStringList{};
    QTest::newRow("details empty") << withPeers("[]") << QStringList{};
    // The fields, separated by "|", are, as the rows show: name, IP, key, status exactly
    // "Connected" (1/0), direct (1/0), connection type (1 P2P, 0 Relayed, -1 other), local and
    // remote endpoint, then the time stamp or "-". Three entries give one line because none has a
    // name, and nameless entries merge like any other duplicate.
    QTest::newRow("entry not an object reads as an empty entry")
        << withPeers(R"([7,"x",null])") << QStringList{"|||0|0|-1|||-"};
    QTest::newRow("all members of an old client")
        << withPeers(R"([{"fqdn":"a","netbirdIp":"100.1.0.2","publicKey":"K=","status":"Connected",)"
                     R"("direct":true,"lastStatusUpdate":"2023-04-02T18:12:30.1Z","connectionType":"P2P",)"
                     R"("iceCandidateEndpoint":{"local":"10.0.0.1:51820","remote":"198.51.100.9:4000"}}])")
        << QStringList{"a|100.1.0.2|K=|1|1|1|10.0.0.1:51820|198.51.100.9:4000|1680459150100@0"};
    // Without a direct member, direct is derived from connectionType: 1 for "P2P" and 0 otherwise.
    QTest::newRow("no direct: P2P is direct") << withPeers(R"([{"fqdn":"a","connectionType":"P2P"}])")
                                              << QStringList{"a|||0|1|1|||-"};
    QTest::newRow("no direct: Relayed is not") << withPeers(R"([{"fqdn":"a","connectionType":"Relayed"}])")
                                               << QStringList{"a|||0|0|0|||-"};
    // A present direct member is never replaced by the derived value, whatever connectionType
    // says.
    QTest::newRow("direct false wins over P2P")
        << withPeers(R"([{"fqdn":"a","direct":false,"connectionType":"P2P"}])") << QStringList{"a|||0|0|1|||-"};
    QTest::newRow("direct true read as it stands")
        << withPeers(R"([{"fqdn":"a","direct":true,"connectionType":"Relayed"}])") << QStringList{"a|||0|1|0|||-"};
    // Only a JSON true sets direct; "true", 1 and null are read as false and still block the
    // derivation.
    QTest::newRow("direct of other types is false")
        << withPeers(R"([{"fqdn":"a","direct":"true","connectionType":"P2P"},)"
                     R"({"fqdn":"b","direct":1,"connectionType":"P2P"},{"fqdn":"c","direct":null,"connectionType":"P2P"}])")
        << QStringList{"a|||0|0|1|||-", "b|||0|0|1|||-", "c|||0|0|1|||-"};
    // Status and connection type must match "Connected" and "P2P" or "Relayed" exactly, letter
    // case and trailing blank included.
    QTest::newRow("words compared exactly")
        << withPeers(R"([{"fqdn":"a","status":"connected","connectionType":"p2p"},)"
                     R"({"fqdn":"b","status":"Connected ","connectionType":"relayed"},)"
                     R"({"fqdn":"c","status":"Idle","connectionType":"-"},{"fqdn":"d","connectionType":""}])")
        << QStringList{"a|||0|0|-1|||-", "b|||0|0|-1|||-", "c|||0|0|-1|||-", "d|||0|0|-1|||-"};
    // Members of the wrong type read as absent, even a numeric lastStatusUpdate.
    QTest::newRow("members of other types")
        << withPeers(R"([{"fqdn":5,"netbirdIp":["x"],"publicKey":{},"status":true,"connectionType":1,)"
                     R"("lastStatusUpdate":1680459150,"iceCandidateEndpoint":"10.0.0.1:51820"}])")
        << QStringList{"|||0|0|-1|||-"};
    QTest::newRow("endpoints of other types")
        << withPeers(R"([{"fqdn":"a","iceCandidateEndpoint":{"local":1,"remote":null}}])")
        << QStringList{"a|||0|0|-1|||-"};
    // February 30 is not a date: like an empty text, it gives no time stamp, but the peer is kept.
    QTest::newRow("bad time stamp: none, record kept")
        << withPeers(R"([{"fqdn":"a","lastStatusUpdate":"2023-02-30T00:00:00Z"},{"fqdn":"b","lastStatusUpdate":""}])")
        << QStringList{"a|||0|0|-1|||-", "b|||0|0|-1|||-"};
}

void TestStatusDocument::peers()
{
    QFETCH(QByteArray, output);
    const std::optional<NBState> state = ParseStatusDocument(output);
    QVERIFY(state.has_value());
    QVERIFY(state->Peers);
    QTEST(describe(state->Peers), "peers");
}

void TestStatusDocument::duplicateNamesKeepFirstPlaceAndLastValues()
{
    // Five entries, with two names used twice (one of them the empty name), give three peers.
    const std::optional<NBState> state = ParseStatusDocument(withPeers(
        R"([{"fqdn":"dup","netbirdIp":"100.1.0.1"},{"fqdn":"other","netbirdIp":"100.1.0.2"},)"
        R"({"fqdn":"","netbirdIp":"100.1.0.3"},{"fqdn":"dup","netbirdIp":"100.1.0.4"},{"fqdn":"","netbirdIp":"100.1.0.5"}])"));
    QVERIFY(state.has_value());
    const PeerMap &peers = *state->Peers;
    QCOMPARE(peers.size(), 3);
    // A repeated name keeps the place of its first entry and takes the values of its last: dup
    // sits first with 100.1.0.4.
    QCOMPARE(peers.at(0).PeerName, QString("dup"));
    QCOMPARE(peers.at(0).IP, QString("100.1.0.4"));
    QCOMPARE(peers.at(1).PeerName, QString("other"));
    QCOMPARE(peers.at(2).PeerName, QString(""));
    QCOMPARE(peers.at(2).IP, QString("100.1.0.5"));
    // find() returns a pointer into the list, the same element at(0) gives, and nullptr for a name
    // not present.
    QVERIFY(peers.find("dup") == &peers.at(0));
    QVERIFY(peers.find("missing") == nullptr);
}

void TestStatusDocument::membersTwiceAndEscapes_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("read"); // see describe() in StatusDescription.h

    // Repeated members are read last-wins even when the last has another type: peers "none" drops
    // the counters and details, url 5 empties the management URL, and fqdn becomes "y".
    QTest::newRow("members twice: last wins, of any type")
        << QByteArray(R"({"peers":{"total":3,"details":[{"fqdn":"a"}]},"management":{"url":"m"},"fqdn":"x",)"
                      R"("peers":"none","management":{"url":5},"fqdn":"y"})")
        << QStringList{"0", "0", "0", "y", "", "", "", "", "", "peers"};
    // The repeated iceCandidateEndpoint replaces the first object whole, so local is empty and
    // only remote "r" stays. direct "x" wins and reads 0, with no fallback to P2P.
    QTest::newRow("peer members twice: last wins, a present direct is not derived")
        << withPeers(R"([{"fqdn":"a","direct":true,"direct":"x","status":"Connected","status":"Idle",)"
                     R"("connectionType":"Relayed","connectionType":"P2P",)"
                     R"("iceCandidateEndpoint":{"local":"l"},"iceCandidateEndpoint":{"remote":"r"}}])")
        << QStringList{"1", "0", "0", "", "100.1.1.1/16", "", "", "", "", "peers", "a|||0|0|1||r|-"};
    QTest::newRow("names and words read after their escapes")
        << QByteArray(R"({"fq\u0064n":"a","peers":{"det\u0061ils":[{"fqdn":"p","status":"Conn\u0065cted",)"
                      R"("connectionType":"P\u0032P","lastStatusUpdate":"2026-10-25T09:58:41\u002B01:00"}]}})")
        << QStringList{"0", "0", "0", "a", "", "", "", "", "", "peers", "p|||1|1|1|||1792918721000@3600"};
}

void TestStatusDocument::membersTwiceAndEscapes()
{
    QFETCH(QByteArray, output);
    QTEST(describe(ParseStatusDocument(output)), "read");
}

QTEST_GUILESS_MAIN(TestStatusDocument)
#include "tst_statusdocument.moc"
