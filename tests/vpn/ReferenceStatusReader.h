/*
 * Parses the whole output with QJsonDocument, then reads every member through text() and
 * counter(), which turn an absent or wrongly typed member into an empty string or zero. Peers come
 * from the peers.details array and go into a shared PeerMap. read() returns no value only when the
 * bytes do not parse or the top level is not an object; every other oddity falls back member by
 * member.
 */
#pragma once
// A second, plain reading of the status document through QJsonDocument, with
// the same fallbacks for absent or odd members. Tests hold the program's
// one-pass reader to it: same documents accepted, same values read.
#include "NetBirdModule.h"
#include "Rfc3339.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <optional>

namespace reference {

// Anything but a JSON string, including numbers, null and absent members, reads as an empty
// string.
inline QString text(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

inline qint64 clamp32(double d)
{
    constexpr double lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    return d <= lo ? qint64(lo) : d >= hi ? qint64(hi) : qint64(std::trunc(d));
}

// Accepts a JSON number, or a string that, once trimmed, is an optional sign followed only by
// ASCII digits. Anything else, including a bare sign or an empty string, gives 0.
inline qint64 counter(const QJsonValue &v)
{
    if (v.isDouble())
        return clamp32(v.toDouble());
    if (!v.isString())
        return 0;
    const QString t = v.toString().trimmed();
    // Starts the digit check after a leading sign, so "+" alone leaves nothing to check and
    // returns 0 at the next test.
    qsizetype i = (!t.isEmpty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    if (i == t.size())
        return 0;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9')
            return 0;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return clamp32(double(n));
    // The string is all digits here, so toLongLong failed only on overflow; it saturates by its
    // sign, e.g. "-99999999999999999999" gives the qint32 minimum.
    return t[0] == '-' ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max();
}

inline std::optional<NetBirdModule::NBState> read(const QByteArray &output)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    NetBirdModule::NBState s;
    const QJsonObject peers = root.value("peers").toObject();
    s.PEER_Connected = counter(peers.value("connected"));
    s.PEER_Total = counter(peers.value("total"));
    s.NB_FQDN = text(root.value("fqdn"));
    s.NB_IP = text(root.value("netbirdIp"));
    s.NB_Version_Daemon = text(root.value("daemonVersion"));
    s.NB_Version_CLI = text(root.value("cliVersion"));
    s.NB_URL_Manage = text(root.value("management").toObject().value("url"));
    s.NB_URL_Signal = text(root.value("signal").toObject().value("url"));
    // Whether the module counts as connected rests only on a non-empty netbirdIp string.
    s.Connected = s.NB_IP.isEmpty() ? 0 : 1;
    auto map = std::make_shared<PeerMap>();
    // A non-object element reads as an empty object, so its peer gets only fallback values.
    for (const auto &value : peers.value("details").toArray()) {
        const QJsonObject e = value.toObject();
        NBPeer p;
        p.PeerName = text(e.value("fqdn"));
        p.IP = text(e.value("netbirdIp"));
        p.PublicKey = text(e.value("publicKey"));
        p.Status = text(e.value("status")) == "Connected";
        const QString type = text(e.value("connectionType"));
        // Any other or absent type gives -1.
        p.ConnectionType = type == "P2P" ? 1 : type == "Relayed" ? 0 : -1;
        // An explicit direct member wins, even false on a P2P peer; without one, only P2P counts
        // as direct.
        p.Direct = e.contains("direct") ? e.value("direct").toBool(false) : p.ConnectionType == 1;
        // A non-string stamp leaves LastUpdate as NBPeer sets it by default.
        if (e.value("lastStatusUpdate").isString())
            p.LastUpdate = ParseRfc3339(e.value("lastStatusUpdate").toString());
        const QJsonObject ice = e.value("iceCandidateEndpoint").toObject();
        p.PUBLIC_IP_Local = text(ice.value("local"));
        p.PUBLIC_IP_Remote = text(ice.value("remote"));
        map->insert(p);
    }
    // The map is set even without details, so a successful read always has a non-null, possibly
    // empty, Peers.
    s.Peers = map;
    return s;
}

} // namespace reference
