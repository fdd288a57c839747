#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs one program with an argument list (never through a command interpreter)
// and waits for it to end. Standard output and error are merged into Result.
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

    // Runs program with args; returns when it has ended, or at the time-out.
    void Execute(const QString &program, const QStringList &args);

    // Programs left running at their time-out (KillOnTimeOut false) that
    // have not ended yet; each is let go once it ends (needs the main
    // thread's event loop).
    static int LeftRunning();

    QByteArray ResultBytes;  // merged raw output
    QString Result;          // ResultBytes as UTF-8 text, or a French message when the program could not start
    int ExitCode = -1;       // -1 when it did not start, crashed or timed out
    bool TimedOut = false;
    bool Started = false;
    bool Truncated = false;  // the output passed OutputLimit: the run was stopped there
};
