#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Installs the fake client program beside the running test executable, under a
// program name the code under test looks for, and scripts its answers.
class FakeClient {
public:
    struct Reply {
        QByteArray out;         // printed on standard output
        QByteArray err;         // printed on standard error
        int exitCode = 0;
        int delayMs = 0;        // wait before printing
        QString outFile;        // when set: print this file's bytes instead of out
    };

    // A reply printing out and err, ending with exitCode after delayMs.
    static Reply Printing(const QByteArray &out, const QByteArray &err = {}, int exitCode = 0, int delayMs = 0);

    // name: "netbird" (the default), "netbird-ui" or "Updater"; ".exe" is added on Windows.
    // folder: where to install it; beside the test executable when empty.
    explicit FakeClient(const QString &name = QStringLiteral("netbird"), const QString &folder = QString());
    ~FakeClient();                       // removes everything it installed

    // command: the first argument ("status", "up", "down"), or "*" for any other.
    void script(const QString &command, const Reply &reply);
    void clearScript();

    QList<QStringList> calls() const;    // argument lists received, oldest first
    void clearCalls();
    // How many copies of this fake are running now (Linux: read from /proc;
    // -1 elsewhere). Tells a client left to finish from one killed or waited for.
    int running() const;

    QString path() const { return m_path; }
    static QString programPath(const QString &name, const QString &folder = QString()); // beside the test executable by default
    static QString fixture(const QString &fileName); // path of a file in tests/fixtures
    static QByteArray readFixture(const QString &fileName);

private:
    void writeScript() const;
    QString m_path;
    QList<QPair<QString, Reply>> m_replies;
};
