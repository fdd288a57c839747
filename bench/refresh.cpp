// What one status refresh of the main window costs the user, for documents of
// 500 and 5000 peers (all connected), with a client that answers at once and
// one that takes 3 s:
//
// - blocked: the longest stretch in which the window's thread handled no
//   event, from PopulateTreePeer() to the first tick after StatusShown, seen
//   from a 1 ms timer on that thread (its tick gaps). ShowStatus alone is
//   timed apart, called directly on the state the refresh published, and so
//   is the stretch just after StatusShown, when the tree lays itself out and
//   the window is painted.
// - whole: PopulateTreePeer() to StatusShown, beside the bare client run (the
//   same fake client and document through Shell, nothing else), and the same
//   refresh with the document already in memory (no client run).
// - page faults per refresh once warm (getrusage, every thread of this
//   process), with the client run and with the document read in memory: the
//   difference is what running the client (starting it, taking its output)
//   costs this process.
//
// Usage: bench_refresh --help
#include "FEN_Principale.h"
#include "FakeClient.h"
#include "MessageBox.h"
#include "NetBirdModule.h"
#include "Shell.h"
#include "StatusDocumentWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int SlowClientMs = 3000;
constexpr qint64 TailNs = 30'000'000;     // how long the window is watched after StatusShown
constexpr qint64 RefreshLimitNs = 60'000'000'000;
constexpr int BlockRuns = 5;               // whole against bare: runs measured in a row of each
constexpr int BlockSkip = 2;               // and left out before them
constexpr double BlockedGoalMs = 16;
constexpr double WholeOverBareGoal = 1.10;

struct Figures {
    std::vector<double> values;
    double median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

struct RefreshFigures {
    Figures blocked, showing, call, tail, whole, minflt, majflt;
};

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

rusage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u;
}

// One refresh as the user meets it; false when it did not show the peers.
// watched: with the 1 ms timer; without it only the whole time is told, the
// window's thread left asleep between events as in the program.
bool refresh(FEN_Principale &window, int nodes, RefreshFigures *out, bool watched = true)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0, shownAt = -1, blocked = 0, showing = 0, tail = 0;
    bool inTail = false;
    // The first tick after StatusShown ends the stretch that holds ShowStatus;
    // the ticks after it watch the tree's layout and the painting.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - last;
        last = now;
        if (!inTail) {
            blocked = std::max(blocked, gap);
            inTail = shownAt >= 0;
            if (inTail)
                showing = gap;
        } else {
            tail = std::max(tail, gap);
            if (now - shownAt >= TailNs)
                loop.quit();
        }
        if (now > RefreshLimitNs)
            loop.quit();
    });
    const auto shown = QObject::connect(&window, &FEN_Principale::StatusShown, &loop, [&] {
        shownAt = clock.nsecsElapsed();
        if (!watched)
            QTimer::singleShot(TailNs / 1'000'000, &loop, &QEventLoop::quit);
    });
    if (watched)
        ticker.start();
    const rusage before = usage();
    clock.start();
    window.PopulateTreePeer();
    const qint64 call = clock.nsecsElapsed();
    loop.exec();
    const rusage after = usage();
    QObject::disconnect(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (shownAt < 0 || window.TREE_Peers()->topLevelItemCount() != nodes)
        return false;
    if (out) {
        out->blocked.values.push_back(blocked / 1e6);
        out->showing.values.push_back(showing / 1e6);
        out->call.values.push_back(call / 1e6);
        out->tail.values.push_back(tail / 1e6);
        out->whole.values.push_back(shownAt / 1e6);
        out->minflt.values.push_back(double(after.ru_minflt - before.ru_minflt));
        out->majflt.values.push_back(double(after.ru_majflt - before.ru_majflt));
    }
    return true;
}

bool refreshes(FEN_Principale &window, int nodes, int warmup, int count, RefreshFigures &out, bool watched = true)
{
    for (int i = 0; i < warmup + count; ++i) {
        if (!refresh(window, nodes, i < warmup ? nullptr : &out, watched)) {
            std::fprintf(stderr, "refresh %d did not show the %d peers\n", i, nodes);
            return false;
        }
    }
    return true;
}

struct Row {
    QByteArray figure;
    int peers;
    const char *client;
    const Figures *figures;
    QByteArray goal;    // empty: none here
    bool met = true;
};

void printTable(const std::vector<Row> &rows)
{
    const QByteArray rule(116, '-');
    std::printf("%-44s %5s  %-16s %3s %10s %10s   %s\n", "figure", "peers", "client", "N", "median", "max", "goal");
    int lastPeers = 0;
    for (const Row &r : rows) {
        if (r.peers != lastPeers)
            std::printf("%s\n", rule.constData());
        lastPeers = r.peers;
        const QByteArray goal = r.goal.isEmpty() ? QByteArray("-") : r.goal.leftJustified(10) + (r.met ? " ok" : " MISSED");
        std::printf("%-44s %5d  %-16s %3d %10.2f %10.2f   %s\n", r.figure.constData(), r.peers, r.client,
                    int(r.figures->values.size()), r.figures->median(), r.figures->max(), goal.constData());
    }
    std::printf("%s\n", rule.constData());
    std::printf("client: the fake client answering at once or after 3 s; \"none\": the query reads the document\n"
                "already in memory (setStatusQuery + NBStatusFromOutput), no process started.\n"
                "whole / bare: each refresh over a bare run of its block (the two alternate by blocks of 5);\n"
                "those refreshes run without the 1 ms timer (with it the client ran quicker than bare).\n"
                "Blocked goals and page faults are judged on the max, whole / bare on the median.\n");
}

struct Options {
    int count = 30;       // refreshes and bare runs with the instant client
    int slowCount = 3;    // refreshes with the 3 s client
    int warmup = 20;
};

struct SizeResult {
    int peers = 0;
    RefreshFigures instant, inMemory, slow;
    Figures showStatus, whole, bare, ratio; // whole: the refreshes timed against bare runs
};

bool measure(int peers, const Options &options, FakeClient &client, FEN_Principale &window, const QString &folder,
             SizeResult &result)
{
    result.peers = peers;
    const QByteArray document = DocumentWriter(unsigned(peers), true).status(peers);
    const QString path = QStringLiteral("%1/status_%2_peers.json").arg(folder).arg(peers);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return false;
    file.close();
    if (!NetBirdModule::NBStatusFromOutput(document) || NetBirdModule::Peers()->size() != peers) {
        std::fprintf(stderr, "the %d-peer document did not load\n", peers);
        return false;
    }
    const NetBirdModule::NBState state = NetBirdModule::State();
    std::fprintf(stderr, "%d peers (%lld bytes)...\n", peers, qlonglong(document.size()));

    FakeClient::Reply reply;
    reply.outFile = path;
    client.script(QStringLiteral("status"), reply);
    window.setStatusQuery([](std::stop_token stop) { return NetBirdModule::NBStatus(std::move(stop)); });
    if (!refreshes(window, peers, options.warmup, options.count, result.instant))
        return false;
    client.clearCalls();

    // The whole refresh against the bare client run, in alternate blocks so
    // that both meet the machine in the same mood (runs drift by a third over
    // a series here). Each block starts with two runs left out: the other
    // kind's last run leaves the heap its buffers come from in another shape.
    // These refreshes go without the 1 ms timer: with it the machine never
    // idles, and the client was seen to run quicker than in its bare runs.
    // Each bare run is on a thread of its own, as the query is: on the window's
    // thread it would take the output into that thread's heap, whose growing
    // and trimming doubles the time at 5000 peers.
    auto bareRun = [&] {
        Shell shell;
        double ms = -1;
        std::thread([&] {
            QElapsedTimer timer;
            timer.start();
            shell.Execute(client.path(), {QStringLiteral("status"), QStringLiteral("--json")});
            ms = timer.nsecsElapsed() / 1e6;
        }).join();
        return shell.ExitCode == 0 && shell.ResultBytes == document ? ms : -1;
    };
    for (int done = 0; done < options.count; done += BlockRuns) {
        const int runs = std::min(BlockRuns, options.count - done);
        std::vector<double> bare;
        for (int i = 0; i < BlockSkip + runs; ++i) {
            const double ms = bareRun();
            if (ms < 0) {
                std::fprintf(stderr, "the bare client run did not print the document\n");
                return false;
            }
            if (i >= BlockSkip)
                bare.push_back(ms);
        }
        RefreshFigures block;
        if (!refreshes(window, peers, BlockSkip, runs, block, false))
            return false;
        for (int i = 0; i < runs; ++i) {
            result.bare.values.push_back(bare[i]);
            result.whole.values.push_back(block.whole.values[i]);
            result.ratio.values.push_back(block.whole.values[i] / bare[i]);
        }
    }
    client.clearCalls();

    window.setStatusQuery([&document](std::stop_token) { return NetBirdModule::NBStatusFromOutput(document); });
    if (!refreshes(window, peers, options.warmup, options.count, result.inMemory))
        return false;

    for (int i = 0; i < options.count; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.ShowStatus(true, state);
        result.showStatus.values.push_back(timer.nsecsElapsed() / 1e6);
        idle(TailNs / 1'000'000); // the layout and painting a refresh brings, outside the timing
    }

    reply.delayMs = SlowClientMs;
    client.script(QStringLiteral("status"), reply);
    window.setStatusQuery([](std::stop_token stop) { return NetBirdModule::NBStatus(std::move(stop)); });
    if (!refreshes(window, peers, 0, options.slowCount, result.slow))
        return false;
    client.clearCalls();
    return true;
}

void addRows(std::vector<Row> &rows, const SizeResult &s)
{
    const bool large = s.peers >= 5000;
    const char *instant = "at once", *slow = "3 s", *memory = "none (in memory)";
    const QByteArray blockedGoal = large ? QByteArray("<= 16 ms") : QByteArray();
    auto blockedMet = [&](const Figures &f) { return f.max() <= BlockedGoalMs; };

    rows.push_back({"blocked: PopulateTreePeer..StatusShown (ms)", s.peers, instant, &s.instant.blocked, blockedGoal,
                    blockedMet(s.instant.blocked)});
    rows.push_back({"blocked: PopulateTreePeer..StatusShown (ms)", s.peers, slow, &s.slow.blocked, blockedGoal,
                    blockedMet(s.slow.blocked)});
    rows.push_back({"  the stretch holding ShowStatus (ms)", s.peers, instant, &s.instant.showing, {}});
    rows.push_back({"  ShowStatus alone (ms)", s.peers, "-", &s.showStatus, {}});
    rows.push_back({"  PopulateTreePeer() call (ms)", s.peers, instant, &s.instant.call, {}});
    rows.push_back({"blocked: same, document in memory (ms)", s.peers, memory, &s.inMemory.blocked, {}});
    rows.push_back({"blocked: 30 ms after StatusShown (ms)", s.peers, instant, &s.instant.tail, {}});
    rows.push_back({"whole refresh (ms)", s.peers, instant, &s.whole, {}});
    rows.push_back({"whole refresh (ms)", s.peers, slow, &s.slow.whole, {}});
    rows.push_back({"whole refresh, document in memory (ms)", s.peers, memory, &s.inMemory.whole, {}});
    rows.push_back({"bare client run through Shell (ms)", s.peers, instant, &s.bare, {}});
    rows.push_back({"whole / bare", s.peers, instant, &s.ratio, large ? QByteArray() : QByteArray("<= 1.10"),
                    s.ratio.median() <= WholeOverBareGoal});
    rows.push_back({"minor page faults per refresh", s.peers, instant, &s.instant.minflt, "0",
                    s.instant.minflt.max() == 0});
    rows.push_back({"minor page faults per refresh", s.peers, slow, &s.slow.minflt, "0", s.slow.minflt.max() == 0});
    rows.push_back({"minor page faults per refresh", s.peers, memory, &s.inMemory.minflt, "0",
                    s.inMemory.minflt.max() == 0});
    rows.push_back({"major page faults per refresh", s.peers, instant, &s.instant.majflt, "0",
                    s.instant.majflt.max() == 0});
    rows.push_back({"major page faults per refresh", s.peers, memory, &s.inMemory.majflt, "0",
                    s.inMemory.majflt.max() == 0});
}

const char Usage[] =
    "usage: %s [--refreshes N] [--slow-refreshes N] [--warmup N]\n"
    "Times status refreshes of the main window (offscreen) for documents of 500 and\n"
    "5000 connected peers, with the fake client answering at once and after 3 s.\n"
    "  --refreshes N       refreshes with the instant client, with the document in\n"
    "                      memory, and against bare client runs, each (default 30)\n"
    "  --slow-refreshes N  refreshes with the 3 s client (default 3)\n"
    "  --warmup N          refreshes before the measured ones (default 20)\n"
    "Medians and maxima are taken over the N runs. Page faults: getrusage over the\n"
    "refresh and the 30 ms after it, every thread. Takes about 40 s with the\n"
    "defaults. Exit code 0 whatever the figures; 1 when something failed to run.\n";

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--refreshes" && hasValue)
            options.count = std::max(1, QByteArray(argv[++i]).toInt());
        else if (arg == "--slow-refreshes" && hasValue)
            options.slowCount = std::max(1, QByteArray(argv[++i]).toInt());
        else if (arg == "--warmup" && hasValue)
            options.warmup = std::max(0, QByteArray(argv[++i]).toInt());
        else {
            std::printf(Usage, argv[0]);
            return arg == "--help" ? 0 : 1;
        }
    }

    // The window saves its place on screen: not into the user's settings.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageBoxHandler([](const QString &text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });

    QTemporaryDir documents;
    FakeClient client;
    const QByteArray first = DocumentWriter(1, true).status(10);
    client.script(QStringLiteral("status"), FakeClient::Printing(first));
    NetBirdModule::InitModule(&MessageBox);

    FEN_Principale window;
    window.TIMER_UpdateStatut()->stop(); // the refreshes below are the only ones
    window.show();
    idle(1500); // the opening refresh and the frame's settling are over
    while (window.IsRefreshing())
        idle(10);

    std::vector<SizeResult> results(2);
    if (!measure(500, options, client, window, documents.path(), results[0])
        || !measure(5000, options, client, window, documents.path(), results[1]))
        return 1;

    std::vector<Row> rows;
    for (const SizeResult &s : results)
        addRows(rows, s);
    std::printf("Status refresh of the main window (offscreen, real icons), %d warm-up refreshes before each series\n"
                "but the 3 s one; documents of 500 and 5000 connected peers.\n\n",
                options.warmup);
    printTable(rows);
    return 0;
}
