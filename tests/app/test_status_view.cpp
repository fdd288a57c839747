// What the main window shows of one status query, without a window: the state
// button's caption, whether the tree lists the peers, and each peer's icon.
#include "StatusView.h"

#include <QTest>

Q_DECLARE_METATYPE(PeerIcon)

namespace {

// Builds a status with the given connected value and name. withPeers adds a peer map holding one
// peer, and false leaves Peers unset.
NetBirdModule::NBState state(qint64 connected, const QString &fqdn, bool withPeers)
{
    NetBirdModule::NBState s;
    s.Connected = connected;
    s.NB_FQDN = fqdn;
    if (withPeers) {
        auto peers = std::make_shared<PeerMap>();
        NBPeer p;
        p.PeerName = QStringLiteral("a.nb.example");
        peers->insert(p);
        s.Peers = std::move(peers);
    }
    return s;
}

} // namespace

class TestStatusView : public QObject {
    Q_OBJECT

private slots:
    // A status that did not load gives the unknown caption and lists no peers, whatever it holds.
    // A loaded one with Connected 0, or without a peer map, reads disconnected. Connected 1 or 2
    // with peers puts the name between dashes, an empty name giving "--  --", with markup kept as
    // written.
    void caption_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<qint64>("connected");
        QTest::addColumn<QString>("fqdn");
        QTest::addColumn<bool>("withPeers");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("listsPeers");

        QTest::newRow("did not load") << false << qint64(1) << "me.nb" << true << "-- INCONNU --" << false;
        QTest::newRow("never loaded") << false << qint64(-1) << "" << false << "-- INCONNU --" << false;
        QTest::newRow("not connected, peers listed")
            << true << qint64(0) << "me.nb" << true << "-- DÉCONNECTÉ --" << false;
        QTest::newRow("loaded but no peer list") << true << qint64(1) << "me.nb" << false << "-- DÉCONNECTÉ --" << false;
        QTest::newRow("connected") << true << qint64(1) << "me.nb" << true << "-- me.nb --" << true;
        QTest::newRow("connected, no name") << true << qint64(1) << "" << true << "--  --" << true;
        QTest::newRow("connected above 1") << true << qint64(2) << "me.nb" << true << "-- me.nb --" << true;
        QTest::newRow("markup in the name, as written")
            << true << qint64(1) << "<b>me</b> & co" << true << "-- <b>me</b> & co --" << true;
    }

    void caption()
    {
        QFETCH(bool, loaded);
        QFETCH(qint64, connected);
        QFETCH(QString, fqdn);
        QFETCH(bool, withPeers);
        const NetBirdModule::NBState s = state(connected, fqdn, withPeers);
        QTEST(StatusCaption(loaded, s), "caption");
        QTEST(ListsPeers(loaded, s), "listsPeers");
    }

    // An offline peer gets the offline icon even with a direct link. A connected peer gets the
    // direct or the relayed icon according to Direct.
    void peerIcon_data()
    {
        QTest::addColumn<bool>("status");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<PeerIcon>("icon");
        QTest::newRow("offline, direct link kept") << false << true << PeerIcon::Offline;
        QTest::newRow("offline") << false << false << PeerIcon::Offline;
        QTest::newRow("connected, relayed") << true << false << PeerIcon::Relayed;
        QTest::newRow("connected, direct") << true << true << PeerIcon::Direct;
    }

    void peerIcon()
    {
        QFETCH(bool, status);
        QFETCH(bool, direct);
        NBPeer p;
        p.Status = status;
        p.Direct = direct;
        QTEST(PeerIconOf(p), "icon");
    }
};

QTEST_GUILESS_MAIN(TestStatusView)
#include "test_status_view.moc"
