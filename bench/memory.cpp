// Memory over a long run and at start-up.
//
// 1. Refreshes of the main window against a 500-peer status document, many
//    times over, with the resident memory (VmRSS) read after a warm-up and at
//    the end: the growth between them must stay under 1 MB, or memory grows
//    in the steady state. The warm-up (a tenth of the refreshes, at most 1000,
//    unless --warmup N) comes first and is not counted: over the first few
//    hundred refreshes with the client, the query thread's allocator grows to
//    its working size (1.4 to 3 MB) and stays there.
//    Default: the status query's work without starting the client: the
//    document's bytes go through NetBirdModule::NBStatusFromOutput (read and
//    publish, what NBStatus does with the client's output), then the caption
//    and tree are rebuilt as FEN_Principale::PopulateTreePeer rebuilds them.
//    --with-client: the real PopulateTreePeer, the fake client started for
//    every refresh (about 23 to 35 ms each here, most of it the process
//    start, against about 1.2 ms without it: 11 000 of them, warm-up
//    included, take four to six minutes).
// 2. Resident memory of the program after start-up with the fake client
//    answering the 500-peer document, beside an empty QWidget window's (same
//    toolkit, same offscreen platform), both as separate processes.
//
// Usage: bench_memory [--refreshes N] [--warmup N] [--with-client] [--no-startup]
#include "FEN_Principale.h"
#include "FakeClient.h"
#include "MessageBox.h"
#include "NetBirdModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <sys/types.h>

#ifndef KYP_STATUS_500
#error "KYP_STATUS_500 must name the 500-peer status document"
#endif
#ifndef KYP_PROGRAM_PATH
#error "KYP_PROGRAM_PATH must name the built program"
#endif

namespace {

// Resident memory of a process in kB, from /proc/<pid>/status; -1 when unknown.
qint64 residentKb(const QString &pid = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // A /proc file tells no size: read it whole rather than test atEnd().
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int runRefreshes(int refreshes, int warmup, bool withClient)
{
    QFile file(QStringLiteral(KYP_STATUS_500));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", KYP_STATUS_500);
        return 1;
    }
    const QByteArray document = file.readAll();
    // Peers are keyed by name: a name listed twice is one node.
    if (!NetBirdModule::NBStatusFromOutput(document) || !NetBirdModule::Peers())
        return 1;
    const int nodes = int(NetBirdModule::Peers()->size());
    NetBirdModule::ResetModuleState();

    FakeClient client;
    FakeClient::Reply reply;
    reply.outFile = QStringLiteral(KYP_STATUS_500);
    client.script(QStringLiteral("status"), reply);
    NetBirdModule::InitModule(&MessageBox);

    FEN_Principale window;
    window.TIMER_UpdateStatut()->stop(); // the loop below is the only refresh
    window.show();
    settle();

    if (!withClient)
        window.setStatusQuery([&](std::stop_token) { return NetBirdModule::NBStatusFromOutput(document); });
    // One refresh: the query on its thread, then the caption and tree shown.
    auto refresh = [&] {
        QEventLoop shown;
        QObject::connect(&window, &FEN_Principale::StatusShown, &shown, &QEventLoop::quit);
        window.PopulateTreePeer();
        shown.exec();
        return window.TREE_Peers()->topLevelItemCount() == nodes;
    };

    for (int i = 0; i < warmup; ++i) {
        if (!refresh()) {
            std::fprintf(stderr, "refresh %d did not show the %d peers\n", i, nodes);
            return 1;
        }
        settle();
    }
    client.clearCalls(); // its log would grow on disk, not in memory; keep it small all the same
    const qint64 before = residentKb();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < refreshes; ++i) {
        if (!refresh()) {
            std::fprintf(stderr, "refresh %d did not show the %d peers\n", warmup + i, nodes);
            return 1;
        }
        settle();
        if (withClient && i % 1000 == 999)
            client.clearCalls();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 after = residentKb();
    std::printf("refreshes (%s): %d of a 500-peer document (%d nodes) after a warm-up of %d, %.3f ms each\n",
                withClient ? "PopulateTreePeer, fake client started each time"
                           : "PopulateTreePeer reading the document in-process, no client run",
                refreshes, nodes, warmup, ms / refreshes);
    std::printf("  VmRSS before %lld kB, after %lld kB, growth %lld kB (bound 1024 kB): %s\n", qlonglong(before),
                qlonglong(after), qlonglong(after - before), after - before < 1024 ? "ok" : "TOO MUCH");
    return after - before < 1024 ? 0 : 2;
}

// Starts a program with the offscreen platform and a home of its own, waits
// until ready() says so and a second more, and answers its VmRSS.
qint64 residentAfterStart(const QString &program, const QStringList &args, const QString &home,
                          const std::function<bool(QProcess &)> &ready)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForStarted(30000))
        return -1;
    QElapsedTimer waited;
    waited.start();
    while (!ready(process) && waited.elapsed() < 60000)
        process.waitForReadyRead(50);
    QThread::msleep(1000); // let it finish drawing and settle
    const qint64 kb = residentKb(QString::number(process.processId()));
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(30000))
        process.kill();
    return kb;
}

int measureStartup()
{
    QTemporaryDir programDir;
    QTemporaryDir home;
    const QString program = programDir.filePath(QStringLiteral("KYPVPN"));
    if (!QFile::copy(QStringLiteral(KYP_PROGRAM_PATH), program))
        return 1;
    FakeClient client(QStringLiteral("netbird"), programDir.path());
    FakeClient::Reply reply;
    reply.outFile = QStringLiteral(KYP_STATUS_500);
    client.script(QStringLiteral("status"), reply);

    const qint64 programKb = residentAfterStart(program, {}, home.path(), [&](QProcess &) {
        return client.calls().contains(QStringList{QStringLiteral("status"), QStringLiteral("--json")});
    });
    const qint64 emptyKb = residentAfterStart(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")},
                                              home.path(), [](QProcess &p) { return p.readAllStandardOutput().contains("ready"); });
    std::printf("after start-up (offscreen): KYPVPN with a 500-peer status %lld kB; an empty QWidget window %lld kB\n",
                qlonglong(programKb), qlonglong(emptyKb));
    return programKb > 0 && emptyKb > 0 ? 0 : 1;
}

// The yardstick: a QApplication with one empty 736 x 314 window, shown.
int emptyWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(FEN_Principale::LayoutWidth, FEN_Principale::LayoutHeight);
    window.show();
    QCoreApplication::processEvents();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--empty-window") == 0)
        return emptyWindow(argc, argv);

    int refreshes = 10000, warmup = -1; // -1: a tenth of the refreshes, at most 1000
    bool withClient = false, startup = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--refreshes" && i + 1 < argc)
            refreshes = QByteArray(argv[++i]).toInt();
        else if (arg == "--warmup" && i + 1 < argc)
            warmup = QByteArray(argv[++i]).toInt();
        else if (arg == "--with-client")
            withClient = true;
        else if (arg == "--no-startup")
            startup = false;
        else {
            std::printf("usage: %s [--refreshes N] [--warmup N] [--with-client] [--no-startup]\n", argv[0]);
            return arg == "--help" ? 0 : 1;
        }
    }

    if (warmup < 0)
        warmup = std::min(1000, refreshes / 10);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageBoxHandler([](const QString &text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });

    const int result = runRefreshes(refreshes, warmup, withClient);
    if (result != 0 || !startup)
        return result;
    return measureStartup();
}
