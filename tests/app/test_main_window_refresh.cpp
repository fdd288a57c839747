// The main window's view of the VPN: the state caption and the peer tree, the
// events that refresh them, and the detail boxes they lead to.
#include "DesktopCanvas.h"
#include "DetailBoxes.h"
#include "FEN_Configure.h"
#include "FEN_Principale.h"
#include "FakeClient.h"
#include "Pictures.h"
#include "main_window_support.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using Nodes = QList<QPair<QString, QString>>; // peer name, "direct" / "relayed" / "offline"
// Declaring the metatype lets Nodes be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Nodes)

class TestMainWindowRefresh : public QObject {
    Q_OBJECT

private:
    // The fixture is set up before and torn down after each test, and it gives each test a fresh
    // scripted client and an empty capture of messages.
    WindowTestFixture m_fixture;

    // Icons are matched by cache key, which copies of the same QIcon share; an icon built
    // separately from the same picture would read as "other".
    static QString iconKind(const QIcon &icon)
    {
        if (icon.cacheKey() == IMGPEER_Direct().cacheKey())
            return "direct";
        if (icon.cacheKey() == IMGPEER_Relayed().cacheKey())
            return "relayed";
        if (icon.cacheKey() == IMGPEER_Offline().cacheKey())
            return "offline";
        return "other";
    }

    // Top-level items are read in tree order, so the comparison checks the order of the nodes as
    // well as their states.
    static Nodes nodesOf(const QTreeWidget *tree)
    {
        Nodes nodes;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = tree->topLevelItem(i);
            nodes.append({item->text(0), iconKind(item->icon(0))});
        }
        return nodes;
    }

    void scriptStatus(const QByteArray &out, int exitCode = 0)
    {
        // Each call replaces the status script: the given standard output, empty standard error
        // and the exit code, 0 unless stated.
        m_fixture.client->script("status", FakeClient::Printing(out, {}, exitCode));
    }

private slots:
    void init() { m_fixture.setUp(); }

    void cleanup() { m_fixture.tearDown(); }

    // Every failed answer gives "-- INCONNU --" and an empty tree; an answer with no address gives
    // "-- DÉCONNECTÉ --" and ignores its peers; a connected answer shows "-- name --" with one
    // node per peer.
    void captionAndTree_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Nodes>("nodes");

        const QList<PeerEntry> three{{"a.nb.example", "Connected", "P2P"},
                                    {"b.nb.example", "Connected", "Relayed"},
                                    {"c.nb.example", "Idle", "-"}};

        // Plain text with exit code 0 still fails, because the output is not JSON.
        QTest::newRow("not JSON") << FakeClient::readFixture(
            "status_json_stdout_is_plain_text_when_needslogin_v0.66_and_older.txt")
                                  << 0 << "-- INCONNU --" << Nodes{};
        QTest::newRow("service down") << QByteArray() << 1 << "-- INCONNU --" << Nodes{};
        // Cutting the JSON to its first 40 bytes leaves a document that cannot be parsed.
        QTest::newRow("truncated JSON") << StatusJson("me.nb.example", "100.92.1.1/16", three).left(40) << 0
                                        << "-- INCONNU --" << Nodes{};
        QTest::newRow("JSON but not an object") << QByteArray("[1,2,3]") << 0 << "-- INCONNU --" << Nodes{};
        // The empty second argument, the address, makes this answer disconnected even though it
        // lists three peers, so no node is added.
        QTest::newRow("disconnected, peers listed") << StatusJson("me.nb.example", "", three) << 0
                                                    << "-- DÉCONNECTÉ --" << Nodes{};
        QTest::newRow("logged out (client 0.74)") << FakeClient::readFixture("status_v0.74_needslogin_not_logged_in.json")
                                                  << 0 << "-- DÉCONNECTÉ --" << Nodes{};
        QTest::newRow("connected, no peers") << StatusJson("me.nb.example", "100.92.1.1/16", {}) << 0
                                             << "-- me.nb.example --" << Nodes{};
        // The name goes into the caption as it stands: an empty name leaves the two spaces side by
        // side.
        QTest::newRow("connected, empty name") << StatusJson("", "100.92.1.1/16", {}) << 0 << "--  --" << Nodes{};
        QTest::newRow("connected, three peers in the client's order")
            << StatusJson("me.nb.example", "100.92.1.1/16", three) << 0 << "-- me.nb.example --"
            << Nodes{{"a.nb.example", "direct"}, {"b.nb.example", "relayed"}, {"c.nb.example", "offline"}};
        // Only a Connected peer is shown as direct or relayed; Connecting, like Idle, is shown as
        // offline.
        QTest::newRow("connecting peer is offline")
            << StatusJson("me", "100.92.1.1/16", {{"z.nb.example", "Connecting", "P2P"}}) << 0 << "-- me --"
            << Nodes{{"z.nb.example", "offline"}};
        // The duplicate keeps the place of its first entry, before x, but shows the state of its
        // later entry, Connected through Relayed, so it is relayed.
        QTest::newRow("duplicate names: one node, the later entry's state")
            << StatusJson("me", "100.92.1.1/16",
                          {{"dup.nb.example", "Idle", "-"},
                           {"x.nb.example", "Connected", "P2P"},
                           {"dup.nb.example", "Connected", "Relayed"}})
            << 0 << "-- me --" << Nodes{{"dup.nb.example", "relayed"}, {"x.nb.example", "direct"}};
        QTest::newRow("client 0.77, mixed peers")
            << FakeClient::readFixture("status_v0.77_connected_mixed_p2p_relayed_idle_ipv6_berlin_dst_offsets.json")
            << 0 << "-- ws-ana.nb.corp.example --"
            << Nodes{{"build-01.nb.corp.example", "direct"},   {"nas-home.nb.corp.example", "relayed"},
                     {"ops-jump.nb.corp.example", "direct"},   {"printer-gw.nb.corp.example", "offline"},
                     {"laptop-ben.nb.corp.example", "offline"}, {"db-replica.nb.corp.example", "offline"},
                     {"kiosk-7.nb.corp.example", "direct"}};
        QTest::newRow("client 0.15, old direct member")
            << FakeClient::readFixture("status_v0.15_first_json_shape_utc_direct_field.json") << 0
            << "-- thinkpad-eli.nb.corp.example --"
            << Nodes{{"office-gw.nb.corp.example", "direct"}, {"phone-dana.nb.corp.example", "offline"},
                     {"rpi-garage.nb.corp.example", "offline"}};
    }

    void captionAndTree()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, exitCode);
        QFETCH(QString, caption);
        QFETCH(Nodes, nodes);
        // The script is set before the window is built, so the first refresh already gets this
        // answer.
        scriptStatus(output, exitCode);

        FEN_Principale window;
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- DÉCONNECTÉ --")); // layout caption
        QVERIFY(refreshAndWait(window));
        // Exactly one client run, with the status arguments, per refresh.
        QCOMPARE(m_fixture.client->calls(), QList<QStringList>{StatusArgs});
        QVERIFY(m_fixture.capture->messages.isEmpty());
        QCOMPARE(window.BTN_InfoConnect()->text(), caption);
        QCOMPARE(nodesOf(window.TREE_Peers()), nodes);
    }

    void missingClientShowsUnknown()
    {
        // With the client gone, the refresh fails and gives the same empty view as a failed
        // answer.
        m_fixture.client.reset(); // nothing beside the executable any more
        FEN_Principale window;
        QVERIFY(refreshAndWait(window));
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- INCONNU --"));
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 0);
    }

    void failedRefreshAfterGoodOneEmptiesTheTree()
    {
        scriptStatus(StatusJson("me", "100.92.1.1/16", {{"a", "Connected", "P2P"}, {"b", "Idle", "-"}}));
        FEN_Principale window;
        QVERIFY(refreshAndWait(window));
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 2);

        scriptStatus("Daemon status: NeedsLogin");
        QVERIFY(refreshAndWait(window));
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- INCONNU --"));
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 0);
        QVERIFY(NetBirdModule::Peers());
        // Only the view is emptied: the module still holds the two peers from the earlier good
        // answer.
        QCOMPARE(NetBirdModule::Peers()->size(), 2); // the module keeps the last good answer
    }

    void refreshFailingWithAnExceptionIsReportedOnce()
    {
        scriptStatus(StatusJson("me", "100.92.1.1/16", {{"a", "Connected", "P2P"}}));
        FEN_Principale window;
        QVERIFY(refreshAndWait(window));
        // After the reset the next refresh throws instead of returning an answer.
        NetBirdModule::ResetModuleState(); // the client is no longer located: the query throws

        QSignalSpy shown(&window, &FEN_Principale::StatusShown);
        QEvent leave(QEvent::Leave);
        // Leaving the logo is one of the refresh triggers, used here to start the failing query.
        QApplication::sendEvent(window.IMG_LogoKYPVPN(), &leave);
        QVERIFY(shown.wait(30000));
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- INCONNU --"));
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 0);
        // The exception gives exactly one message, which starts with the fixed prefix and names
        // the exception type.
        QCOMPARE(m_fixture.capture->messages.size(), 1);
        QVERIFY2(m_fixture.capture->messages[0].startsWith("Erreur inattendue : ")
                     && m_fixture.capture->messages[0].contains("NilObjectException"),
                 qPrintable(m_fixture.capture->messages[0]));
    }

    void openingRefreshesOnceAndTimerWaitsAFullPeriod()
    {
        scriptStatus(StatusJson("me", "100.92.1.1/16", {{"a", "Connected", "P2P"}}));
        FEN_Principale window;
        QTimer *timer = window.TIMER_UpdateStatut();
        // The timer repeats every 15000 ms, so after the opening refresh the next timed one comes
        // a full period later.
        QCOMPARE(timer->interval(), 15000);
        QVERIFY(!timer->isSingleShot());
        QVERIFY(timer->isActive()); // runs from the set-up, before the window opens
        // A running timer has not queried the client yet: nothing happens before the window opens.
        QVERIFY(m_fixture.client->calls().isEmpty());

        window.show();
        QVERIFY(waitForStatusShown(window));
        QCOMPARE(m_fixture.client->calls(), QList<QStringList>{StatusArgs});
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- me --"));
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 1);
        QVERIFY(timer->isActive());

        // A second show is no second opening.
        window.hide();
        window.show();
        QCoreApplication::processEvents();
        QVERIFY(!window.IsRefreshing());
        // Hiding and showing again starts no query, so the client has still been called once.
        QCOMPARE(m_fixture.client->calls().size(), 1);
    }

    void restoringFromMinimisedRefreshes()
    {
        scriptStatus(StatusJson("me", "100.92.1.1/16", {}));
        FEN_Principale window;
        window.show();
        QVERIFY(waitForStatusShown(window));
        m_fixture.client->clearCalls();

        window.setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QVERIFY(!window.IsRefreshing()); // minimising does nothing
        QCOMPARE(m_fixture.client->calls().size(), 0);

        QSignalSpy shown(&window, &FEN_Principale::StatusShown);
        // Restoring from minimised triggers one refresh, which gives exactly one status call.
        window.setWindowState(Qt::WindowNoState);
        QVERIFY(shown.wait(30000));
        QCOMPARE(m_fixture.client->calls(), QList<QStringList>{StatusArgs});
    }

    void leavingTheLogoRefreshesEachTime()
    {
        scriptStatus(StatusJson("me", "100.92.1.1/16", {}));
        FEN_Principale window;
        window.show();
        QVERIFY(waitForStatusShown(window));
        m_fixture.client->clearCalls();
        // Turn 1 expects 0 calls after Enter and 1 after Leave; turn 2 expects 1, then 2.
        for (int i = 1; i <= 2; ++i) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(window.IMG_LogoKYPVPN(), &enter);
            QVERIFY(!window.IsRefreshing()); // entering does nothing
            QCOMPARE(m_fixture.client->calls().size(), i - 1);
            QSignalSpy shown(&window, &FEN_Principale::StatusShown);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(window.IMG_LogoKYPVPN(), &leave);
            QVERIFY(shown.wait(30000));
            QCOMPARE(m_fixture.client->calls().size(), i);
        }
    }

    void windowAnswersWhileTheClientRuns()
    {
        // The last argument delays the fake client's answer, so the query is still running when
        // show() returns.
        m_fixture.client->script("status", FakeClient::Printing(StatusJson("me", "100.92.1.1/16", {{"a", "Connected", "P2P"}}),
                                                        {}, 0, 1500));
        FEN_Principale window;
        QSignalSpy shown(&window, &FEN_Principale::StatusShown);
        window.show(); // the opening's refresh: back at once, the client still to answer
        QVERIFY(window.IsRefreshing());
        // While the first answer is pending, the caption already reads "-- INCONNU --" instead of
        // the layout caption.
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- INCONNU --"));
        QCOMPARE(shown.count(), 0);
        QVERIFY(shown.wait(30000));
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- me --"));
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 1);
    }

    void triggersDuringAQueryBringExactlyOneMore()
    {
        // The answer is delayed so that all four triggers below arrive while the first query runs.
        m_fixture.client->script("status", FakeClient::Printing(StatusJson("me", "100.92.1.1/16", {}), {}, 0, 400));
        FEN_Principale window;
        QSignalSpy shown(&window, &FEN_Principale::StatusShown);
        window.PopulateTreePeer();
        QVERIFY(window.IsRefreshing());
        // Every trigger while the client runs: the timer, the logo, direct calls.
        window.TIMER_UpdateStatut_Action();
        window.IMG_LogoKYPVPN_MouseExit();
        window.PopulateTreePeer();
        window.Event_Restored();
        // All four triggers merge into one extra query: StatusShown fires twice, and no third
        // query follows.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 30000);
        QVERIFY(!window.IsRefreshing()); // the second query asked for no third
        QCOMPARE(statusQueries(m_fixture.client->calls()), 2);

        // A trigger after the end starts a query of its own.
        QVERIFY(refreshAndWait(window));
        // One more status query for the refresh started after the end, three in all.
        QCOMPARE(statusQueries(m_fixture.client->calls()), 3);
    }

    void viewStaysUntilTheNextAnswer()
    {
        scriptStatus(StatusJson("me", "100.92.1.1/16", {{"a", "Connected", "P2P"}, {"b", "Idle", "-"}}));
        FEN_Principale window;
        QVERIFY(refreshAndWait(window));
        m_fixture.client->script("status", FakeClient::Printing("Daemon status: NeedsLogin", {}, 0, 400));
        QSignalSpy shown(&window, &FEN_Principale::StatusShown);
        window.PopulateTreePeer();
        // The earlier caption and rows stay in place while the new query runs; they change only
        // when its answer is shown.
        QVERIFY(window.IsRefreshing());
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- me --"));
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 2);
        QVERIFY(shown.wait(30000));
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- INCONNU --"));
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 0);
    }

    void closingTheWindowEndsItsQuery()
    {
        // A negative running() count means the fake client cannot count its running processes, so
        // the test is skipped.
        if (m_fixture.client->running() < 0)
            QSKIP("counts running programs through /proc");
        scriptStatus(StatusJson("me", "100.92.1.1/16", {}));
        auto window = std::make_unique<FEN_Principale>();
        QVERIFY(refreshAndWait(*window));
        const NetBirdModule::NBState before = NetBirdModule::State();
        // Parsing "kept" fails and leaves "kept" as the module's last message, which the end of
        // the test checks is untouched.
        QVERIFY(!NetBirdModule::NBStatusFromOutput("kept")); // a known last message

        // The answer is delayed far beyond the test's timeouts, so the query is still running when
        // the window is destroyed.
        m_fixture.client->script("status", FakeClient::Printing(StatusJson("other", "", {}), {}, 0, 600000));
        window->PopulateTreePeer();
        // Waits until the fake client process is actually running before the window is destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture.client->running(), 1, 30000);
        window.reset();
        // The client was killed, not waited for (nor stopped at its time-out,
        // which would have left its output as the last message).
        QCOMPARE(m_fixture.client->running(), 0);
        QCOMPARE(NetBirdModule::NBSH_LastMessage(), QString("kept"));
        // The peers are the ones from before, so the killed query changed nothing in the module.
        QVERIFY(NetBirdModule::State().Peers == before.Peers);
    }

    void nodeBoxOnlyWhileConnected_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("query");
        QTest::addColumn<bool>("box");
        QTest::newRow("never queried") << QByteArray() << false << false;
        QTest::newRow("not connected") << StatusJson("me", "", {}) << true << false;
        QTest::newRow("connected") << StatusJson("me", "100.92.1.1/16", {{"a", "Connected", "P2P"}}) << true << true;
    }

    // A click on the state button shows the node box only after a connected answer, and the box
    // text is built from the module's state; no row queries the client.
    void nodeBoxOnlyWhileConnected()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, query);
        QFETCH(bool, box);
        scriptStatus(output);
        FEN_Principale window;
        if (query)
            QVERIFY(refreshAndWait(window));
        m_fixture.client->clearCalls();

        window.BTN_InfoConnect()->click();
        QCOMPARE(m_fixture.capture->messages, box ? QStringList{NodeBoxText(NetBirdModule::State())} : QStringList{});
        QVERIFY(m_fixture.client->calls().isEmpty()); // the box runs no query
    }

    void peerBoxForTheDoubleClickedNode()
    {
        scriptStatus(StatusJson("me", "100.92.1.1/16", {{"a.nb", "Connected", "P2P"}, {"b.nb", "Idle", "-"}}));
        FEN_Principale window;
        window.show();
        QVERIFY(waitForStatusShown(window));
        QTreeWidget *tree = window.TREE_Peers();
        QCOMPARE(tree->topLevelItemCount(), 2);

        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidgetItem *second = tree->topLevelItem(1);
        const QPoint where = tree->visualItemRect(second).center();
        // A single click comes before the double click, as it would with a real mouse.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, where);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, where);
        // The box shows the peer whose name matches the text of the double-clicked node, here
        // "b.nb" from the second row.
        QCOMPARE(m_fixture.capture->messages, QStringList{PeerBoxText(*NetBirdModule::Peers()->find("b.nb"))});

        // A node whose text is no peer's name opens nothing.
        m_fixture.capture->messages.clear();
        auto *ghost = new QTreeWidgetItem(tree, QStringList{"ghost.nb"});
        // The signal is emitted directly: the node's text matches no peer, so no box opens.
        emit tree->itemDoubleClicked(ghost, 0);
        QVERIFY(m_fixture.capture->messages.isEmpty());
    }

    void peerBoxBeforeAnyQueryOpensNothing()
    {
        FEN_Principale window;
        auto *node = new QTreeWidgetItem(window.TREE_Peers(), QStringList{"a.nb"});
        // Before any answer, even a node named like a peer opens no box.
        emit window.TREE_Peers()->itemDoubleClicked(node, 0);
        QVERIFY(m_fixture.capture->messages.isEmpty());
    }

    void configurationDialogIsFollowedByARefresh()
    {
        scriptStatus(StatusJson("me", "100.92.1.1/16", {{"a", "Connected", "P2P"}}));
        FEN_Principale window;
        window.show();
        QVERIFY(waitForStatusShown(window));
        m_fixture.client->clearCalls();
        bool dialogWasOpen = false;
        // The zero-delay timer runs inside the dialog's own event loop during the click: it
        // records that the dialog is visible and cancels it, so click() returns.
        QTimer::singleShot(0, [&] {
            FEN_Configure *dialog = FEN_Configure::Instance();
            dialogWasOpen = dialog->isVisible();
            dialog->BTN_Annule()->click();
        });
        QSignalSpy shown(&window, &FEN_Principale::StatusShown);
        window.BTN_Configuration()->click();
        QVERIFY(dialogWasOpen);
        // Even after Cancel, closing the dialog is followed by one refresh and one status call.
        QVERIFY(shown.wait(30000));
        QCOMPARE(m_fixture.client->calls(), QList<QStringList>{StatusArgs});
        QCOMPARE(window.BTN_InfoConnect()->text(), QString("-- me --"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in order; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindowRefresh)
#include "test_main_window_refresh.moc"
