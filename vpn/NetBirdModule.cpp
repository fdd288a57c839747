#include "NetBirdModule.h"
#include "BuildConfig.h"
#include "CommandArguments.h"
#include "ContainsWord.h"
#include "EndOfLine.h"
#include "ProgramPath.h"
#include "Shell.h"
#include "StatusDocument.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace NetBirdModule {

namespace {

// Module state. Every item is read and written under the one lock, so a
// reader never sees half of one status and half of another.
struct ModuleState {
    QMutex lock;
    NBState state;
    QString lastMessage;
    QString program; // full native path of the client; empty before InitModule
};

ModuleState &module()
{
    static ModuleState s;
    return s;
}

// The client's path, or NilObjectException when InitModule has not run.
QString programOrThrow()
{
    QString program = NetbirdProgram();
    if (program.isEmpty())
        throw NilObjectException();
    return program;
}

void setLastMessage(const QString &text)
{
    QMutexLocker locker(&module().lock);
    module().lastMessage = text;
}

// Runs "up ..." and judges it by the word "Connected" in its output, which is
// kept for the user's message whatever the answer, and handed to output when
// given.
bool runUp(const QStringList &args, int timeOut, bool killOnTimeOut, std::stop_token stop,
           QString *output = nullptr)
{
    const QString program = programOrThrow();
    Shell shell;
    shell.TimeOut = timeOut;
    shell.KillOnTimeOut = killOnTimeOut;
    shell.Stop = std::move(stop);
    shell.Execute(program, args);
    const QString result = shell.Result();
    setLastMessage(result);
    if (output)
        *output = result;
    return !shell.Stopped && ContainsWord(result, u"Connected");
}

} // namespace

void InitModule(const MessageBoxFn &messageBox)
{
    const QString path = ProgramBesideExecutable(QStringLiteral("netbird"));
    {
        QMutexLocker locker(&module().lock);
        module().program = path;
    }
    if (QFileInfo(path).isFile())
        return;
    if (messageBox)
        messageBox(QStringLiteral("ERREUR") + EndOfLine() + QStringLiteral("Application Netbird Introuvable")
                   + EndOfLine() + path);
}

bool NBStatusFromOutput(const QByteArray &output)
{
    std::optional<NBState> parsed = ParseStatusDocument(output);
    QMutexLocker locker(&module().lock);
    if (!parsed) {
        module().lastMessage = QString::fromUtf8(output);
        return false;
    }
    module().state = std::move(*parsed);
    return true;
}

bool NBStatus(std::stop_token stop)
{
    const QString program = programOrThrow();
    Shell shell;
    shell.TimeOut = Shell::StatusTimeOut;
    shell.Stop = std::move(stop);
    shell.KillOnStop = true;
    shell.Execute(program, {QStringLiteral("status"), QStringLiteral("--json")});
    if (shell.Stopped)
        return false;
    return NBStatusFromOutput(shell.ResultBytes);
}

bool NBInit(const QString &managementUrl, const QString &adminUrl, const QString &setupKey,
            std::stop_token stop, QString *output)
{
    // The key is outside input: it goes in as one argument and is never
    // filled again (see CommandArguments).
    const QStringList args = CommandArguments(QStringLiteral("up --management-url %1 --admin-url %2 -k %3"),
                                              {managementUrl, adminUrl, setupKey});
    // At the time-out the client may still be enrolling: it is left to finish.
    return runUp(args, Shell::EnrolTimeOut, false, std::move(stop), output);
}

bool NBStart(std::stop_token stop)
{
    const QString url = NB_URL_Default();
    return runUp({QStringLiteral("up"), QStringLiteral("--admin-url"), url,
                  QStringLiteral("--management-url"), url},
                 Shell::ConnectTimeOut, true, std::move(stop));
}

bool NBStop(std::stop_token stop)
{
    const QString program = programOrThrow();
    Shell shell;
    shell.TimeOut = Shell::DisconnectTimeOut;
    shell.Stop = std::move(stop);
    shell.Execute(program, {QStringLiteral("down")});
    return shell.ExitCode == 0;
}

NBState State()
{
    QMutexLocker locker(&module().lock);
    return module().state;
}

qint64 Connected() { return State().Connected; }
QString NB_FQDN() { return State().NB_FQDN; }
QString NB_IP() { return State().NB_IP; }
QString NB_URL_Manage() { return State().NB_URL_Manage; }
QString NB_URL_Signal() { return State().NB_URL_Signal; }
QString NB_Version_Daemon() { return State().NB_Version_Daemon; }
QString NB_Version_CLI() { return State().NB_Version_CLI; }
qint64 PEER_Connected() { return State().PEER_Connected; }
qint64 PEER_Total() { return State().PEER_Total; }
PeersPtr Peers() { return State().Peers; }

QString NBSH_LastMessage()
{
    QMutexLocker locker(&module().lock);
    return module().lastMessage;
}

QString NetbirdProgram()
{
    QMutexLocker locker(&module().lock);
    return module().program;
}

void ResetModuleState()
{
    QMutexLocker locker(&module().lock);
    module().state = NBState();
    module().lastMessage.clear();
    module().program.clear();
}

} // namespace NetBirdModule

QString NB_URL_Default()
{
    return QStringLiteral(KYPVPN_DEFAULT_SERVER_URL);
}
