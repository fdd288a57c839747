// Running a program and waiting for it: merged output, exit codes, programs
// that cannot start, hang, or print too much.
#include "FakeClient.h"
#include "Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <thread>

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void mergesOutputAndKeepsExitCode();
    void argumentsReachTheProgramUnchanged_data();
    void argumentsReachTheProgramUnchanged();
    void programThatCannotStart_data();
    void programThatCannotStart();
    void hangingProgramTimesOutAndIsKilled();
    void outputReadUpToTheTimeOut();
    void programLeftRunningAtTimeOutFinishes_data();
    void programLeftRunningAtTimeOutFinishes();
    void outputBeyondTheLimitStopsTheRun();
    void stopEndsTheWait_data();
    void stopEndsTheWait();
    void stopBeforeTheStartRunsNothing();
};

void TestShell::mergesOutputAndKeepsExitCode()
{
    FakeClient fake;
    // The expected "out;err" holds both texts handed to Printing in one byte array, and the 3
    // comes back as ExitCode without setting TimedOut or Truncated.
    fake.script("status", FakeClient::Printing("out;", "err", 3));
    Shell shell;
    shell.Execute(fake.path(), {"status"});
    QVERIFY(shell.Started);
    QVERIFY(!shell.TimedOut);
    QVERIFY(!shell.Truncated);
    QCOMPARE(shell.ExitCode, 3);
    QCOMPARE(shell.ResultBytes, QByteArray("out;err"));
    QCOMPARE(shell.Result(), QString("out;err"));
}

void TestShell::argumentsReachTheProgramUnchanged_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("none") << QStringList{};
    // Each row must reach the program as the very same list, so blanks and quotes may neither
    // split nor join arguments.
    QTest::newRow("blanks and quotes") << QStringList{"up", "a b", R"("q")", "'s'", R"(back\slash)"};
    // The test expects these characters to arrive as plain text, with nothing acting on them on
    // the way.
    QTest::newRow("interpreter characters") << QStringList{"; rm -rf /", "& x", "| y", "$(id)", "`id`", "> f", "*"};
    // An empty argument must still count as one, so the program sees three arguments here, not
    // two.
    QTest::newRow("empty argument") << QStringList{"-k", "", "x"};
    QTest::newRow("placeholders and accents") << QStringList{"%1", "%PATH%", QString::fromUtf8("clé-é")};
}

void TestShell::argumentsReachTheProgramUnchanged()
{
    QFETCH(QStringList, args);
    FakeClient fake;
    Shell shell;
    shell.Execute(fake.path(), args);
    QCOMPARE(shell.ExitCode, 0);
    QCOMPARE(fake.calls(), QList<QStringList>{args});
}

void TestShell::programThatCannotStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing" << "fichier introuvable";
    QTest::newRow("a folder") << "folder" << "c'est un dossier";
#ifdef Q_OS_UNIX
    // Only on Unix can a file lack the permission to run, so this row exists there alone.
    QTest::newRow("not executable") << "plain" << QString::fromUtf8("fichier non exécutable");
#endif
}

void TestShell::programThatCannotStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString program = dir.filePath("netbird");
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(program));
    } else if (kind == "plain") {
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script is valid, but the file is created without execute permission, so starting it
        // must fail.
        f.write("#!/bin/sh\necho hello\n");
    }
    Shell shell;
    shell.Execute(program, {"status", "--json"});
    QVERIFY(!shell.Started);
    QCOMPARE(shell.ExitCode, -1);
    // The message joins the path, in the platform's separators, with the reason that matches the
    // kind of failure. ResultBytes carries the same message, so a caller that reads only the bytes
    // still sees why nothing ran.
    QCOMPARE(shell.Result(), "Impossible de lancer " + QDir::toNativeSeparators(program) + " : " + reason);
    QCOMPARE(shell.ResultBytes, shell.Result().toUtf8());
}

void TestShell::hangingProgramTimesOutAndIsKilled()
{
    FakeClient fake;
    fake.script("status", FakeClient::Printing("late", {}, 0, 60000));
    Shell shell;
    // With a 200 ms time-out the run ends before "late" is printed: Result() stays empty and
    // ExitCode reads -1, not the 0 given to Printing.
    shell.TimeOut = 200;
    shell.Execute(fake.path(), {"status"});
    QVERIFY(shell.Started);
    QVERIFY(shell.TimedOut);
    QCOMPARE(shell.ExitCode, -1);
    QCOMPARE(shell.Result(), QString());
}

#ifdef Q_OS_UNIX
// A program that prints, then waits, then leaves a mark, through /bin/sh.
static QStringList printWaitMark(const QString &printed, const QString &mark)
{
    // The mark file appears only if the shell lives through the 0.4 s sleep, so it shows whether
    // the program was killed.
    return {"-c", QStringLiteral("printf '%1'; sleep 0.4; touch '%2'").arg(printed, mark)};
}
#endif

void TestShell::outputReadUpToTheTimeOut()
{
#ifndef Q_OS_UNIX
    QSKIP("needs /bin/sh");
#else
    QTemporaryDir dir;
    const QString mark = dir.filePath("mark");
    Shell shell;
    shell.TimeOut = 150;
    shell.Execute("/bin/sh", printWaitMark("partial", mark));
    QVERIFY(shell.TimedOut);
    QCOMPARE(shell.ExitCode, -1);
    QCOMPARE(shell.Result(), QString("partial"));
    // Killed: it never gets to leave its mark.
    QTest::qWait(800);
    QVERIFY(!QFileInfo::exists(mark));
#endif
}

void TestShell::programLeftRunningAtTimeOutFinishes_data()
{
    QTest::addColumn<bool>("onWorkerThread");
    // The false row runs Shell on the test's own thread; the true row runs it on a bare
    // std::thread that is joined before the checks.
    QTest::newRow("thread with an event loop") << false;
    QTest::newRow("thread without an event loop") << true;
}

void TestShell::programLeftRunningAtTimeOutFinishes()
{
#ifndef Q_OS_UNIX
    QSKIP("needs /bin/sh");
#else
    QFETCH(bool, onWorkerThread);
    QTemporaryDir dir;
    const QString mark = dir.filePath("mark");
    auto run = [&] {
        Shell shell;
        shell.TimeOut = 100;
        // With KillOnTimeOut off, the time-out ends the wait but leaves the program running.
        shell.KillOnTimeOut = false;
        shell.Execute("/bin/sh", printWaitMark("x", mark));
        QVERIFY(shell.TimedOut);
        QCOMPARE(shell.ExitCode, -1);
    }; // the Shell is gone here: nothing of it may stop the program
    if (onWorkerThread)
        std::thread(run).join();
    else
        run();
    // LeftRunning() is static and counts such programs across all Shell objects: one now, though
    // its Shell is already gone.
    QCOMPARE(Shell::LeftRunning(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Shell::LeftRunning(), 0, 10000); // let go once it ended
#endif
}

void TestShell::outputBeyondTheLimitStopsTheRun()
{
    FakeClient fake;
    // 300 KiB of 'x' with a letter every 1000 bytes (a at 0, b at 1000, a again at 26000), so a
    // misplaced cut cannot compare equal.
    QByteArray big(300 * 1024, 'x');
    for (qsizetype i = 0; i < big.size(); i += 1000)
        big[i] = char('a' + (i / 1000) % 26);
    fake.script("status", FakeClient::Printing(big));
    Shell shell;
    shell.OutputLimit = 100 * 1024;
    shell.Execute(fake.path(), {"status"});
    QVERIFY(shell.Truncated);
    QVERIFY(!shell.TimedOut);
    // Reaching the limit stops the run: ExitCode is -1, and exactly the first 102400 bytes are
    // kept.
    QCOMPARE(shell.ExitCode, -1);
    QCOMPARE(shell.ResultBytes, big.left(100 * 1024));
}

void TestShell::stopEndsTheWait_data()
{
    QTest::addColumn<bool>("killOnStop");
    QTest::newRow("a program that only reads is killed") << true;
    QTest::newRow("any other is left to finish") << false;
}

void TestShell::stopEndsTheWait()
{
#ifndef Q_OS_UNIX
    QSKIP("needs /bin/sh");
#else
    QFETCH(bool, killOnStop);
    QTemporaryDir dir;
    const QString mark = dir.filePath("mark");
    std::stop_source stop;
    Shell shell;
    shell.TimeOut = 0; // no time-out: only the stop ends the wait
    // The stopper thread requests a stop after 150 ms, while Execute is still blocking this thread
    // inside the script's 0.6 s sleep.
    shell.Stop = stop.get_token();
    shell.KillOnStop = killOnStop;
    std::thread stopper([&] {
        QThread::msleep(150);
        stop.request_stop();
    });
    shell.Execute("/bin/sh", {"-c", QStringLiteral("printf 'partial'; sleep 0.6; touch '%1'").arg(mark)});
    stopper.join();
    // Stopped, not TimedOut, records how the wait ended, and "partial" shows that output read
    // before the stop is kept.
    QVERIFY(shell.Stopped);
    QVERIFY(!shell.TimedOut);
    QCOMPARE(shell.ExitCode, -1);
    QCOMPARE(shell.Result(), QString("partial"));
    if (killOnStop) {
        // One second outlasts the 0.6 s sleep, so a program still alive would have left the mark
        // by then.
        QTest::qWait(1000);
        QVERIFY(!QFileInfo::exists(mark));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(Shell::LeftRunning(), 0, 10000);
    }
#endif
}

void TestShell::stopBeforeTheStartRunsNothing()
{
    FakeClient fake;
    std::stop_source stop;
    // The stop is requested before Execute is called, so no program may start: calls() staying
    // empty shows the fake was never run.
    stop.request_stop();
    Shell shell;
    shell.Stop = stop.get_token();
    shell.Execute(fake.path(), {"status"});
    QVERIFY(shell.Stopped);
    QVERIFY(!shell.Started);
    QVERIFY(fake.calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
