// Connecting and disconnecting on the worker thread: which command runs, the
// window locked meanwhile, and unlocked and refreshed whatever happened.
#include "FEN_Principale.h"
#include "FakeClient.h"
#include "WorkerThread.h"
#include "main_window_support.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// Each test starts from a fresh fixture through init and cleanup, drives FEN_Principale's connect
// or disconnect through NBStartOrStop or its action, then checks the fake client's recorded calls,
// the lock state of the window and the WorkerEnded and StatusShown signals.
class TestMainWindowWorker : public QObject {
    Q_OBJECT

    WindowTestFixture m_fixture;

    // Arguments the window is expected to pass for "up": NB_URL_Default() given as both the admin
    // and the management URL; the data rows and the call comparison both use this list.
    static QStringList upArgs()
    {
        return {"up", "--admin-url", NB_URL_Default(), "--management-url", NB_URL_Default()};
    }

    // Locked means the three widgets are disabled and the cursor is the wait cursor; IsWorking is
    // not checked here because this runs straight after the start.
    static bool locked(FEN_Principale &w)
    {
        return !w.BTN_InfoConnect()->isEnabled() && !w.BTN_Quitter()->isEnabled() && !w.TREE_Peers()->isEnabled()
            && w.cursor().shape() == Qt::WaitCursor;
    }
    // Stricter than the reverse of locked: it also needs the arrow cursor and IsWorking false, so
    // re-enabled widgets on a window still flagged as working do not count as unlocked.
    static bool unlocked(FEN_Principale &w)
    {
        return w.BTN_InfoConnect()->isEnabled() && w.BTN_Quitter()->isEnabled() && w.TREE_Peers()->isEnabled()
            && w.cursor().shape() == Qt::ArrowCursor && !w.IsWorking();
    }

    // Starts the worker and waits for its end to be handled and for the
    // refresh that follows it.
    static void runWorker(FEN_Principale &w)
    {
        // Both spies are made before the start so that no emission is missed, however fast the
        // worker ends.
        QSignalSpy ended(&w, &FEN_Principale::WorkerEnded);
        QSignalSpy shown(&w, &FEN_Principale::StatusShown);
        w.NBStartOrStop();
        // The lock must already hold when NBStartOrStop returns, before any event is processed.
        QVERIFY(locked(w));
        QVERIFY(ended.wait(20000));
        // Exactly one end is handled for one start.
        QCOMPARE(ended.count(), 1);
        // WorkerEnded can arrive while the thread is still returning, so the thread itself is also
        // waited for.
        QVERIFY(w.THR_DecoReco()->wait(5000));
        // The refresh that follows the end emits StatusShown once; waiting for it keeps its status
        // query inside the recorded calls.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 20000);
    }

private slots:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Rows give the status the client prints, the exit code of the command and the command
    // expected. Connected status leads to "down", no address to "up", and unparsable output also
    // to "down". The exit 1 rows still expect the window unlocked.
    void commandFollowsTheState_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("commandExit");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("connected: down") << StatusJson("me", "100.92.1.1/16", {}) << 0 << QStringList{"down"};
        QTest::newRow("disconnected: up") << StatusJson("me", "", {}) << 0 << upArgs();
        QTest::newRow("never loaded: down") << QByteArray("not json") << 0 << QStringList{"down"};
        QTest::newRow("down fails: still unlocked") << StatusJson("me", "100.92.1.1/16", {}) << 1
                                                   << QStringList{"down"};
        QTest::newRow("up fails: still unlocked") << StatusJson("me", "", {}) << 1 << upArgs();
    }

    void commandFollowsTheState()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, commandExit);
        QFETCH(QStringList, command);
        m_fixture.client->script("status", FakeClient::Printing(status));
        const QByteArray failure = FakeClient::readFixture("down_fail_already_down_stderr.txt");
        // The stderr fixture is used only when the row's exit code is non-zero; a zero exit prints
        // nothing.
        m_fixture.client->script("down", FakeClient::Printing({}, commandExit ? failure : QByteArray(), commandExit));
        m_fixture.client->script("up", commandExit ? FakeClient::Printing({}, FakeClient::readFixture("up_fail_daemon_not_running_stderr.txt"), commandExit)
                                           : FakeClient::Printing(FakeClient::readFixture("up_success_stdout.txt")));
        FEN_Principale w;
        // The worker pause is set to 0 ms so the run is not slowed by it.
        w.setWorkerPauseMs(0);
        runWorker(w);

        // Its own query, the command, then the refresh that followed its end.
        QCOMPARE(m_fixture.client->calls(), (QList<QStringList>{StatusArgs, command, StatusArgs}));
        QVERIFY(unlocked(w));
        QVERIFY(m_fixture.capture->messages.isEmpty()); // the command's answer is not shown
        // The status is scripted the same for both queries, so the module state after the refresh
        // picks the caption: Connected 1 gives the node name "me", 0 the disconnected caption,
        // anything else the unknown one.
        const bool connected = NetBirdModule::Connected() == 1;
        QCOMPARE(w.BTN_InfoConnect()->text(),
                 connected ? QString("-- me --") : NetBirdModule::Connected() == 0 ? "-- DÉCONNECTÉ --" : "-- INCONNU --");
    }

    // The down command is scripted with 300 as its last figure, which keeps the first run going
    // while the second NBStartOrStop arrives. That call must neither start a second run nor end
    // the first one twice.
    void secondStartWhileWorkingIsIgnored()
    {
        m_fixture.client->script("status", FakeClient::Printing(StatusJson("me", "100.92.1.1/16", {})));
        m_fixture.client->script("down", FakeClient::Printing({}, {}, 0, 300));
        FEN_Principale w;
        w.setWorkerPauseMs(0);
        QSignalSpy ended(&w, &FEN_Principale::WorkerEnded);
        w.NBStartOrStop();
        QVERIFY(!w.ConnectDisconnectAction()->isEnabled()); // Ctrl+D is off meanwhile
        w.NBStartOrStop();                                   // direct call: ignored
        QVERIFY(ended.wait(20000));
        QVERIFY(w.THR_DecoReco()->wait(5000));
        // Pending queued events are handled before counting, so a late second end would be seen.
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 1);
        const QList<QStringList> calls = m_fixture.client->calls();
        // One "down" only, despite two starts.
        QCOMPARE(calls.count(QStringList{"down"}), 1);
        QVERIFY(w.ConnectDisconnectAction()->isEnabled());
    }

    // Three runs back to back, each started as soon as the previous WorkerEnded arrives, without
    // waiting for THR_DecoReco to return. Each run sees the connected status and must run its own
    // "down", giving a count of 3.
    void runsAgainRightAfterItsEnd()
    {
        m_fixture.client->script("status", FakeClient::Printing(StatusJson("me", "100.92.1.1/16", {})));
        FEN_Principale w;
        w.setWorkerPauseMs(0);
        for (int run = 1; run <= 3; ++run) {
            // A new spy for each run, so the wait counts only that run's end.
            QSignalSpy ended(&w, &FEN_Principale::WorkerEnded);
            w.NBStartOrStop(); // at once, while the last run's thread may still be returning
            QVERIFY(ended.wait(20000));
            QVERIFY(unlocked(w));
        }
        QCOMPARE(m_fixture.client->calls().count(QStringList{"down"}), 3);
    }

    // The Ctrl+D action goes the same way as a direct call: it locks the window and runs "down"
    // for the connected status.
    void actionStartsTheWorker()
    {
        m_fixture.client->script("status", FakeClient::Printing(StatusJson("me", "100.92.1.1/16", {})));
        FEN_Principale w;
        w.setWorkerPauseMs(0);
        QSignalSpy ended(&w, &FEN_Principale::WorkerEnded);
        w.ConnectDisconnectAction()->trigger();
        QVERIFY(locked(w));
        QVERIFY(ended.wait(20000));
        QVERIFY(m_fixture.client->calls().contains(QStringList{"down"}));
    }

    void bodyThatThrowsStillUnlocks()
    {
        // Every command throws, so the fake client records no call. Both the worker body and the
        // refresh that follows fail, and each failure is reported once as an unexpected error
        // naming NilObjectException. The caption stays at the unknown state.
        NetBirdModule::ResetModuleState(); // the client not located: every command throws
        FEN_Principale w;
        w.setWorkerPauseMs(0);
        runWorker(w);
        QVERIFY(unlocked(w));
        QVERIFY(m_fixture.client->calls().isEmpty());
        // The worker's failure, then the refresh's own, each reported once.
        QCOMPARE(m_fixture.capture->messages.size(), 2);
        for (const QString &m : m_fixture.capture->messages)
            QVERIFY2(m.startsWith("Erreur inattendue : ") && m.contains("NilObjectException"), qPrintable(m));
        QCOMPARE(w.BTN_InfoConnect()->text(), QString("-- INCONNU --"));
    }

    // Each row is a delivery passed straight to THR_DecoReco_UserInterfaceUpdate. Only a map
    // holding the key "KYPTermine" counts as an end, whatever its value. "LeRes" alone changes
    // nothing. Each end starts one refresh, so two ends give two status queries.
    void updatesActOnlyOnTheEnd_data()
    {
        QTest::addColumn<QList<QVariantMap>>("delivery");
        QTest::addColumn<bool>("unlocks");
        QTest::addColumn<int>("refreshes");
        const QVariantMap res{{"LeRes", true}};
        const QVariantMap end{{"KYPTermine", true}};
        QTest::newRow("only LeRes") << QList<QVariantMap>{res} << false << 0;
        QTest::newRow("both at once") << QList<QVariantMap>{res, end} << true << 1;
        QTest::newRow("end whatever its value") << QList<QVariantMap>{{{"KYPTermine", false}}} << true << 1;
        QTest::newRow("empty delivery") << QList<QVariantMap>{} << false << 0;
        QTest::newRow("two ends") << QList<QVariantMap>{end, end} << true << 2;
    }

    void updatesActOnlyOnTheEnd()
    {
        QFETCH(QList<QVariantMap>, delivery);
        QFETCH(bool, unlocks);
        QFETCH(int, refreshes);
        m_fixture.client->script("status", FakeClient::Printing(StatusJson("me", "100.92.1.1/16", {})));
        FEN_Principale w;
        // The window as the worker's start leaves it.
        w.setCursor(Qt::WaitCursor);
        w.BTN_InfoConnect()->setEnabled(false);
        w.BTN_Quitter()->setEnabled(false);
        w.TREE_Peers()->setEnabled(false);

        w.THR_DecoReco_UserInterfaceUpdate(delivery);
        QCOMPARE(unlocked(w), unlocks);
        QCOMPARE(w.BTN_InfoConnect()->isEnabled(), unlocks);
        // The refreshes are waited out before their status queries are counted.
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsRefreshing(), 20000);
        QCOMPARE(statusQueries(m_fixture.client->calls()), refreshes);
    }

    void closingTheWindowLeavesTheCommandRunning()
    {
        // A negative count means the running programs cannot be counted here, so the test is
        // skipped.
        if (m_fixture.client->running() < 0)
            QSKIP("counts running programs through /proc");
        m_fixture.client->script("status", FakeClient::Printing(StatusJson("me", "100.92.1.1/16", {})));
        // "down" is scripted with 3000 as its last figure, so it is still running when the window
        // is destroyed.
        m_fixture.client->script("down", FakeClient::Printing({}, {}, 0, 3000));
        auto w = std::make_unique<FEN_Principale>();
        w->NBStartOrStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_fixture.client->calls().contains(QStringList{"down"}), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture.client->running(), 1, 20000);
        w.reset(); // the program quits: the disconnect may be half done
        QCOMPARE(m_fixture.client->running(), 1); // not waited for, not killed
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture.client->running(), 0, 20000); // it ends by itself
    }

    void updatesArriveInOrderOnTheUserInterfaceThread()
    {
        // The body is empty and the thread is never started. Only AddUserInterfaceUpdate and the
        // UserInterfaceUpdate signal are under test.
        WorkerThread thread([&] {});
        QList<QList<QVariantMap>> deliveries;
        QList<Qt::HANDLE> threads;
        connect(&thread, &WorkerThread::UserInterfaceUpdate, this, [&](const QList<QVariantMap> &u) {
            deliveries << u;
            threads << QThread::currentThreadId();
        });
        // Updates are posted from another thread. They must arrive on this one, and in the order
        // they were posted.
        std::unique_ptr<QThread> poster(QThread::create([&] {
            thread.AddUserInterfaceUpdate({{"LeRes", true}});
            thread.AddUserInterfaceUpdate({{"KYPTermine", true}});
        }));
        poster->start();
        QVERIFY(poster->wait(5000));
        QTRY_VERIFY(!deliveries.isEmpty());
        // Deliveries may group several updates, so they are joined before the order is compared.
        QList<QVariantMap> all;
        for (const auto &d : deliveries)
            all += d;
        QCOMPARE(all, (QList<QVariantMap>{{{"LeRes", true}}, {{"KYPTermine", true}}}));
        for (Qt::HANDLE t : threads)
            QCOMPARE(t, QThread::currentThreadId());
    }
};

QTEST_MAIN(TestMainWindowWorker)
#include "test_main_window_worker.moc"
