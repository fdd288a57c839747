// A stand-in for the VPN client's programs, used by the tests only.
//
// Copied beside the executable under test under the client's name (netbird,
// netbird-ui, Updater). It appends the argument list it was given, as one JSON
// array per line, to "<own path>.calls.jsonl", then answers as scripted in
// "<own path>.fake.json" (written by tests/support/FakeClient.cpp):
//   { "<first argument>": reply, "*": reply used for any other command }
//   reply = { "stdout_b64": base64 of the bytes to print,
//             "stdout_file": path whose bytes are printed instead,
//             "stderr": UTF-8 text, "exit": code,
//             "delay_ms": wait before answering }
// No script, or no matching reply: prints nothing and exits 0.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cstdio>

static void writeAll(FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    fflush(stream);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    QFile log(self + ".calls.jsonl");
    if (log.open(QIODevice::Append)) {
        log.write(QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact) + '\n');
        log.close();
    }

    QJsonObject script;
    QFile scriptFile(self + ".fake.json");
    if (scriptFile.open(QIODevice::ReadOnly))
        script = QJsonDocument::fromJson(scriptFile.readAll()).object();
    const QString command = args.value(0);
    const QJsonObject reply = script.contains(command) ? script.value(command).toObject()
                                                       : script.value("*").toObject();

    if (const int delay = reply.value("delay_ms").toInt(); delay > 0)
        QThread::msleep(ulong(delay));

    QByteArray out = QByteArray::fromBase64(reply.value("stdout_b64").toString().toLatin1());
    if (reply.contains("stdout_file")) {
        QFile f(reply.value("stdout_file").toString());
        if (f.open(QIODevice::ReadOnly))
            out = f.readAll();
    }
    writeAll(stdout, out);
    writeAll(stderr, reply.value("stderr").toString().toUtf8());
    return reply.value("exit").toInt(0);
}
