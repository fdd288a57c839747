#include "FakeClient.h"

#include "ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#ifndef KYP_FAKE_CLIENT_PATH
#error "KYP_FAKE_CLIENT_PATH must name the built fake client"
#endif
#ifndef KYP_FIXTURES_DIR
#error "KYP_FIXTURES_DIR must name tests/fixtures"
#endif

QString FakeClient::programPath(const QString &name, const QString &folder)
{
    return ProgramPath(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder, name);
}

QString FakeClient::fixture(const QString &fileName)
{
    return QDir(QStringLiteral(KYP_FIXTURES_DIR)).filePath(fileName);
}

QByteArray FakeClient::readFixture(const QString &fileName)
{
    QFile f(fixture(fileName));
    // Aborting the whole run keeps a missing fixture from turning into a test that reads nothing
    // and still passes.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(fileName));
    return f.readAll();
}

FakeClient::FakeClient(const QString &name, const QString &folder) : m_path(programPath(name, folder))
{
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run has to go
    // first.
    QFile::remove(m_path);
    if (!QFile::copy(QStringLiteral(KYP_FAKE_CLIENT_PATH), m_path))
        qFatal("cannot install the fake client at %s", qPrintable(m_path));
    QFile::setPermissions(m_path, QFile::permissions(m_path) | QFile::ExeOwner | QFile::ExeGroup
                                      | QFile::ExeOther | QFile::ReadOwner | QFile::WriteOwner);
    clearCalls();
    writeScript();
}

FakeClient::~FakeClient()
{
    QFile::remove(m_path);
    QFile::remove(m_path + QStringLiteral(".fake.json"));
    QFile::remove(m_path + QStringLiteral(".calls.jsonl"));
}

void FakeClient::script(const QString &command, const Reply &reply)
{
    // One entry per command: scripting the same command again replaces its reply in place.
    for (auto &entry : m_replies) {
        if (entry.first == command) {
            entry.second = reply;
            writeScript();
            return;
        }
    }
    m_replies.append({command, reply});
    writeScript();
}

void FakeClient::clearScript()
{
    m_replies.clear();
    writeScript();
}

void FakeClient::writeScript() const
{
    QJsonObject root;
    for (const auto &[command, reply] : m_replies) {
        QJsonObject r;
        // Standard output goes as base64 so any bytes survive JSON; standard error is stored as
        // UTF-8 text.
        r.insert("stdout_b64", QString::fromLatin1(reply.out.toBase64()));
        r.insert("stderr", QString::fromUtf8(reply.err));
        r.insert("exit", reply.exitCode);
        r.insert("delay_ms", reply.delayMs);
        if (!reply.outFile.isEmpty())
            r.insert("stdout_file", reply.outFile);
        root.insert(command, r);
    }
    QFile f(m_path + QStringLiteral(".fake.json"));
    // Truncate keeps a shorter script from leaving the end of a longer earlier one in the file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the fake client's script");
    f.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QList<QStringList> FakeClient::calls() const
{
    QList<QStringList> result;
    QFile f(m_path + QStringLiteral(".calls.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return result;
    while (!f.atEnd()) {
        // Blank lines are skipped; a line that is not a JSON array still adds an empty argument
        // list.
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty())
            continue;
        QStringList args;
        for (const auto &v : QJsonDocument::fromJson(line).array())
            args << v.toString();
        result << args;
    }
    return result;
}

int FakeClient::running() const
{
#ifdef Q_OS_LINUX
    int count = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The first NUL-separated field of cmdline is the program, matched exactly against the
        // installed path.
        const QByteArray program = cmdline.readAll().split('\0').value(0);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process in state Z has ended but has not yet been reaped, so it does not count as
        // running.
        const bool zombie = stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
        if (!zombie && QString::fromLocal8Bit(program) == m_path)
            ++count;
    }
    return count;
#else
    return -1;
#endif
}

void FakeClient::clearCalls()
{
    QFile::remove(m_path + QStringLiteral(".calls.jsonl"));
}

FakeClient::Reply FakeClient::Printing(const QByteArray &out, const QByteArray &err, int exitCode, int delayMs)
{
    Reply reply;
    reply.out = out;
    reply.err = err;
    reply.exitCode = exitCode;
    reply.delayMs = delayMs;
    return reply;
}
