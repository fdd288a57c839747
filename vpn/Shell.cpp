#include "Shell.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace {

constexpr int KillWaitMs = 5000; // how long a killed program gets to be reaped
constexpr int StopPollMs = 25;   // how often a wait looks for a stop request

int msLeft(const QDeadlineTimer &deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}

QString whyNotStarted(const QString &program, const QProcess &process)
{
    const QFileInfo info(program);
    if (program.isEmpty() || !info.exists())
        return QStringLiteral("fichier introuvable");
    if (info.isDir())
        return QStringLiteral("c'est un dossier");
    if (!info.isExecutable())
        return QStringLiteral("fichier non exécutable");
    return QStringLiteral("démarrage refusé par le système (%1)").arg(process.errorString());
}

std::atomic<int> leftRunning{0};

// A program we stopped waiting for but must not kill: it keeps running on its
// own. Its QProcess stays alive (its destructor would kill it) until the
// program ends, then goes away. Its output is drained and dropped so the
// program never blocks on a full pipe. The QProcess is handed to the main
// thread, whose event loop runs for the life of the program; the calling
// thread may have none.
void letRunToItsEnd(QProcess *process)
{
    ++leftRunning;
    QObject::connect(process, &QObject::destroyed, [] { --leftRunning; });
    process->readAll();
    QObject::connect(process, &QProcess::readyRead, process, [process] { process->readAll(); });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && process->thread() != app->thread())
        process->moveToThread(app->thread());
    // Without an application object nothing can watch it: it is left alone.
}

} // namespace

int Shell::LeftRunning()
{
    return leftRunning;
}

void Shell::Execute(const QString &program, const QStringList &args)
{
    ResultBytes.clear();
    ExitCode = -1;
    TimedOut = false;
    Stopped = false;
    Started = false;
    Truncated = false;
    if (Stop.stop_requested()) { // asked to stop before it began: nothing is started
        Stopped = true;
        return;
    }

    const QDeadlineTimer deadline = TimeOut > 0 ? QDeadlineTimer(TimeOut)
                                                : QDeadlineTimer(QDeadlineTimer::Forever);
    // A program that may be left running is handed to the main thread, which
    // can watch it only if QProcess set up its notifiers, and it does that
    // only in a thread with an event dispatcher: make sure there is one
    // (a plain std::thread has none until something asks for it).
    const bool mayLeaveRunning = !KillOnTimeOut || (Stop.stop_possible() && !KillOnStop);
    if (mayLeaveRunning && QCoreApplication::instance() && !QThread::currentThread()->eventDispatcher())
        QEventLoop makesTheDispatcher;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice()); // never waits for input
    process->setProgram(program);
    process->setArguments(args);
    process->start(QIODevice::ReadOnly);

    // Waits are cut into slices when a stop may come, so that it is seen soon.
    const bool stoppable = Stop.stop_possible();
    auto slice = [&] {
        const int left = msLeft(deadline);
        if (!stoppable)
            return left;
        return left < 0 ? StopPollMs : qMin(left, StopPollMs);
    };

    const bool startWait = process->waitForStarted(msLeft(deadline));
    if (!startWait && process->state() == QProcess::NotRunning) {
        ResultBytes = QStringLiteral("Impossible de lancer %1 : %2")
                          .arg(QDir::toNativeSeparators(program), whyNotStarted(program, *process))
                          .toUtf8();
        return;
    }
    Started = startWait || process->state() == QProcess::Running;

    const qsizetype limit = qMax<qsizetype>(0, OutputLimit);
    // Read straight into ResultBytes: a status of thousands of peers is
    // megabytes, and each extra copy is as many fresh pages.
    auto take = [&] {
        const qsizetype available = process->bytesAvailable();
        if (available <= 0)
            return;
        const qsizetype room = limit - ResultBytes.size();
        const qsizetype wanted = qMin(available, room);
        const qsizetype had = ResultBytes.size();
        ResultBytes.resize(had + wanted);
        const qint64 got = process->read(ResultBytes.data() + had, wanted);
        ResultBytes.resize(had + qMax<qint64>(0, got));
        if (available > room)
            Truncated = true;
    };

    bool ended = false;
    while (true) {
        take();
        if (Truncated)
            break;
        if (process->state() == QProcess::NotRunning) {
            ended = true;
            break;
        }
        if (deadline.hasExpired())
            break;
        if (Stop.stop_requested()) {
            Stopped = true;
            break;
        }
        if (!process->waitForReadyRead(slice()) && process->state() != QProcess::NotRunning
            && !deadline.hasExpired()) {
            // Its output is closed but it runs on (or the slice ended): wait
            // for its end, output still being gathered meanwhile.
            process->waitForFinished(slice());
        }
    }

    if (ended) {
        take();
        if (process->exitStatus() == QProcess::NormalExit)
            ExitCode = process->exitCode();
        return;
    }
    TimedOut = !Stopped && !Truncated;
    const bool kill = Truncated || (Stopped ? KillOnStop : KillOnTimeOut);
    if (kill) {
        process->kill();
        if (process->waitForFinished(KillWaitMs))
            return;
    }
    letRunToItsEnd(process.release());
}
