#pragma once
// The built program, run the way a user runs it: a copy of it in a folder of
// its own with the fake client beside it, and a home of its own.
#include "FakeClient.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <csignal>
#include <sys/types.h>

#ifndef KYP_PROGRAM_PATH
#error "KYP_PROGRAM_PATH must name the built program"
#endif

class ProgramUnderTest {
public:
    // withClient false: no "netbird" beside the program (it says so at start).
    explicit ProgramUnderTest(bool withClient = true)
    {
        QVERIFY(m_programDir.isValid() && m_home.isValid());
        m_program = m_programDir.filePath(QStringLiteral("KYPVPN"));
        QVERIFY(QFile::copy(QStringLiteral(KYP_PROGRAM_PATH), m_program));
        QVERIFY(QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner | QFile::ReadOwner));
        if (withClient)
            client = std::make_unique<FakeClient>(QStringLiteral("netbird"), m_programDir.path());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("HOME", m_home.path());
        m_env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    ~ProgramUnderTest()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    void setEnvironment(const QString &name, const QString &value) { m_env.insert(name, value); }
    QProcess &process() { return m_process; }

    void start()
    {
        m_process.setProcessEnvironment(m_env);
        m_process.setProgram(m_program);
        m_process.start();
        QVERIFY(m_process.waitForStarted(30000));
    }

    // Its resident memory (Linux), or -1.
    qint64 residentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

    void signal(int number) { QCOMPARE(::kill(pid_t(m_process.processId()), number), 0); }

    // Waits for the program's end; a clean end is exit code 0.
    bool endedCleanly(int waitMs = 60000)
    {
        return m_process.waitForFinished(waitMs) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    QDir storeRoot() const { return QDir(m_home.filePath(".config/.KYPVPN")); }
    QString prefsPath() const { return storeRoot().filePath("KYPVPN.prefs"); }

    void writePrefs(const QJsonObject &prefs)
    {
        QVERIFY(storeRoot().mkpath("."));
        QFile file(prefsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF" + QJsonDocument(prefs).toJson(QJsonDocument::Compact));
    }

    // The preferences file's object; empty when there is none or it is not
    // one compact JSON object behind the byte-order mark.
    QJsonObject readPrefs() const
    {
        QFile file(prefsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = file.readAll();
        if (!bytes.startsWith("\xEF\xBB\xBF"))
            return {};
        bytes.remove(0, 3);
        return QJsonDocument::fromJson(bytes).object();
    }

    std::unique_ptr<FakeClient> client;

private:
    QTemporaryDir m_programDir;
    QTemporaryDir m_home;
    QString m_program;
    QProcessEnvironment m_env;
    QProcess m_process;
};
