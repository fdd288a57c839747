#include "StatusDocument.h"
#include "Rfc3339.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>

using NetBirdModule::NBState;

// The document is loaded whole with QJsonDocument and the members below are
// taken from it by fixed paths. The status query runs off the window's
// thread, so a faster reading than this would not reach the user.

namespace {

QString text(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

qint64 clampToInt32(double d)
{
    constexpr double lo = std::numeric_limits<qint32>::min();
    constexpr double hi = std::numeric_limits<qint32>::max();
    if (d <= lo)
        return qint64(lo);
    if (d >= hi)
        return qint64(hi);
    return qint64(std::trunc(d));
}

// A whole decimal number written as a string: [+-]digits, blanks around.
qint64 counterFromText(const QString &s)
{
    const QStringView t = QStringView(s).trimmed();
    const qsizetype first = (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-')) ? 1 : 0;
    if (first == t.size())
        return 0;
    for (qsizetype j = first; j < t.size(); ++j)
        if (t[j] < u'0' || t[j] > u'9')
            return 0;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return clampToInt32(double(n));
    return t[0] == u'-' ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max();
}

qint64 counter(const QJsonValue &v)
{
    if (v.isDouble())
        return clampToInt32(v.toDouble());
    return v.isString() ? counterFromText(v.toString()) : 0;
}

// An entry that is not an object reads as one without members.
NBPeer peerOf(const QJsonObject &entry)
{
    NBPeer peer;
    peer.PeerName = text(entry.value(u"fqdn"));
    peer.IP = text(entry.value(u"netbirdIp"));
    peer.PublicKey = text(entry.value(u"publicKey"));
    peer.Status = text(entry.value(u"status")) == u"Connected";
    const QString type = text(entry.value(u"connectionType"));
    peer.ConnectionType = type == u"P2P" ? 1 : type == u"Relayed" ? 0 : -1;
    // Clients since mid-2024 print no "direct": a P2P link is a direct one.
    peer.Direct = entry.contains(u"direct") ? entry.value(u"direct").toBool(false) : peer.ConnectionType == 1;
    const QJsonValue stamp = entry.value(u"lastStatusUpdate");
    if (stamp.isString())
        peer.LastUpdate = ParseRfc3339(stamp.toString());
    const QJsonObject endpoint = entry.value(u"iceCandidateEndpoint").toObject();
    peer.PUBLIC_IP_Local = text(endpoint.value(u"local"));
    peer.PUBLIC_IP_Remote = text(endpoint.value(u"remote"));
    return peer;
}

} // namespace

std::optional<NBState> ParseStatusDocument(const QByteArray &output)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();

    NBState state;
    state.NB_FQDN = text(root.value(u"fqdn"));
    state.NB_IP = text(root.value(u"netbirdIp"));
    state.NB_Version_Daemon = text(root.value(u"daemonVersion"));
    state.NB_Version_CLI = text(root.value(u"cliVersion"));
    state.NB_URL_Manage = text(root.value(u"management").toObject().value(u"url"));
    state.NB_URL_Signal = text(root.value(u"signal").toObject().value(u"url"));
    state.Connected = state.NB_IP.isEmpty() ? 0 : 1;

    const QJsonObject peerList = root.value(u"peers").toObject();
    state.PEER_Connected = counter(peerList.value(u"connected"));
    state.PEER_Total = counter(peerList.value(u"total"));
    const QJsonArray details = peerList.value(u"details").toArray();
    auto peers = std::make_shared<PeerMap>();
    peers->reserve(details.size());
    for (const QJsonValue &entry : details)
        peers->insert(peerOf(entry.toObject()));
    state.Peers = std::move(peers);
    return state;
}
