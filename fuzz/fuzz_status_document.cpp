// Fuzzes the reading of the client's "status --json" output.
//
// Whatever the bytes, the reader must not crash, hang or leak, and it must
// agree with a plain QJsonDocument reading of the same bytes (the reference
// reader of the tests): the same texts accepted and refused, the same values
// read. The JSON scanner under it must also accept and refuse any JSON text,
// objects or not, as QJsonDocument::fromJson does. What was read then goes
// through the detail boxes, as a double click on a peer would.
#include "DetailBoxes.h"
#include "JsonScanner.h"
#include "ReferenceStatusReader.h"
#include "StatusDocument.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using NetBirdModule::NBState;

namespace {

QString describe(const NBPeer &p)
{
    return QStringList{p.PeerName, p.IP, p.PublicKey, QString::number(p.Status), QString::number(p.Direct),
                       QString::number(p.ConnectionType), p.PUBLIC_IP_Local, p.PUBLIC_IP_Remote,
                       p.LastUpdate ? QString::number(p.LastUpdate->toMSecsSinceEpoch()) + '@'
                                          + QString::number(p.LastUpdate->offsetFromUtc())
                                    : QStringLiteral("-")}
        .join(QLatin1Char('|'));
}

// Everything read from a document, one line per item.
QStringList describe(const std::optional<NBState> &s)
{
    if (!s)
        return {QStringLiteral("(not loaded)")};
    QStringList out{QString::number(s->Connected), QString::number(s->PEER_Connected),
                    QString::number(s->PEER_Total), s->NB_FQDN, s->NB_IP, s->NB_Version_Daemon,
                    s->NB_Version_CLI, s->NB_URL_Manage, s->NB_URL_Signal,
                    s->Peers ? QStringLiteral("peers") : QStringLiteral("no peers")};
    if (s->Peers)
        for (const NBPeer &p : *s->Peers)
            out << describe(p);
    return out;
}

[[noreturn]] void differs(const char *what, const QStringList &ours, const QStringList &theirs)
{
    std::fprintf(stderr, "%s\n--- ours:\n%s\n--- QJsonDocument:\n%s\n", what,
                 ours.join('\n').toUtf8().constData(), theirs.join('\n').toUtf8().constData());
    std::abort();
}

bool qtAccepts(const QByteArray &text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The zone the tests run in: its history has offsets of all kinds.
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));

    // Any JSON text, at any level of the grammar.
    {
        JsonScanner scanner(text);
        const JsonScanner::Kind kind = scanner.peek();
        const bool ours = scanner.skip() && scanner.atEnd();
        // QJsonDocument reads only objects and arrays at the top level.
        if (kind == JsonScanner::Kind::Object || kind == JsonScanner::Kind::Array) {
            const bool theirs = qtAccepts(text);
            if (ours != theirs)
                differs("JsonScanner and QJsonDocument disagree", {ours ? "accepted" : "refused"},
                        {theirs ? "accepted" : "refused"});
        }
    }

    const std::optional<NBState> ours = ParseStatusDocument(text);
    const std::optional<NBState> theirs = reference::read(text);
    const QStringList oursText = describe(ours);
    const QStringList theirsText = describe(theirs);
    if (oursText != theirsText)
        differs("the status reader and QJsonDocument read different things", oursText, theirsText);

    if (ours) {
        volatile qsizetype sink = NodeBoxText(*ours).size();
        if (ours->Peers)
            for (const NBPeer &peer : *ours->Peers)
                sink = sink + PeerBoxText(peer).size();
        (void)sink;
    }
    return 0;
}
