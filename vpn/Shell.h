#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stop_token>

// Runs one program with an argument list (never through a command interpreter)
// and waits for it to end. Standard output and error are merged into
// ResultBytes.
class Shell {
public:
    // Time-outs of the client's commands, in milliseconds.
    static constexpr int StatusTimeOut = 20000;
    static constexpr int EnrolTimeOut = 10000;
    static constexpr int ConnectTimeOut = 90000;
    static constexpr int DisconnectTimeOut = 30000;
    // Output beyond this is not kept: the run is stopped and Result truncated.
    static constexpr qsizetype MaxOutputBytes = 64 * 1024 * 1024;

    int TimeOut = StatusTimeOut;   // wait bound; 0 or below: wait without bound
    bool KillOnTimeOut = true;     // false: stop waiting and let the program end by itself
    qsizetype OutputLimit = MaxOutputBytes; // bytes of output kept before the run is stopped
    // Once a stop is requested, the wait ends within a few tens of
    // milliseconds (the program is quitting or the window that asked is
    // gone). A program that only reads (KillOnStop) is killed; any other may
    // be changing the client's state and is left to finish by itself.
    std::stop_token Stop;
    bool KillOnStop = false;

    // Runs program with args; returns when it has ended, at the time-out, or
    // at a stop.
    void Execute(const QString &program, const QStringList &args);

    // Programs left running (at their time-out with KillOnTimeOut false, or at
    // a stop) that have not ended yet; each is let go once it ends (needs the
    // main thread's event loop).
    static int LeftRunning();

    // ResultBytes as UTF-8 text: made on demand, since a status document of
    // thousands of peers is read from its bytes and never needs the text.
    QString Result() const { return QString::fromUtf8(ResultBytes); }

    QByteArray ResultBytes;  // merged raw output, or a French message when the program could not start
    int ExitCode = -1;       // -1 when it did not start, crashed, timed out or was stopped
    bool TimedOut = false;
    bool Stopped = false;    // the wait ended at a stop request
    bool Started = false;
    bool Truncated = false;  // the output passed OutputLimit: the run was stopped there
};
