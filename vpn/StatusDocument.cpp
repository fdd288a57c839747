#include "StatusDocument.h"
#include "JsonScanner.h"
#include "Rfc3339.h"

#include <cmath>
#include <limits>

using NetBirdModule::NBState;
using Kind = JsonScanner::Kind;

// The document is read in one pass with JsonScanner rather than loaded into a
// QJsonDocument: no tree is built, only the members below are kept, and a
// status of thousands of peers is read in about half the time QJsonDocument
// takes to parse it (it runs on the refresh, which blocks the window).
// A member named twice counts as QJsonDocument counts it: the last one wins,
// so each member puts its destination back to the fallback before it is read.

namespace {

bool is(QByteArrayView key, QByteArrayView name)
{
    return key == name;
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

bool readText(JsonScanner &s, QString &out)
{
    out.clear();
    return s.peek() == Kind::String ? s.string(&out) : s.skip();
}

bool readCounter(JsonScanner &s, qint64 &out)
{
    out = 0;
    switch (s.peek()) {
    case Kind::Number: {
        double d = 0;
        if (!s.number(&d))
            return false;
        out = clampToInt32(d);
        return true;
    }
    case Kind::String: {
        QString text;
        if (!s.string(&text))
            return false;
        out = counterFromText(text);
        return true;
    }
    default:
        return s.skip();
    }
}

bool readBool(JsonScanner &s, bool &out)
{
    out = s.peek() == Kind::True;
    return s.skip();
}

// A string member kept as its raw bytes until it is compared or parsed.
struct Word {
    QByteArrayView raw;
    bool plain = true;
    bool isString = false;

    bool operator==(QLatin1StringView word) const
    {
        if (!isString)
            return false;
        if (plain)
            return raw == QByteArrayView(word.data(), word.size());
        return JsonScanner::decode(raw, false) == word;
    }
};

bool readWord(JsonScanner &s, Word &out)
{
    out = Word();
    if (s.peek() != Kind::String)
        return s.skip();
    out.isString = true;
    return s.rawString(&out.raw, &out.plain);
}

std::optional<QDateTime> timeOf(const Word &w)
{
    if (!w.isString)
        return std::nullopt;
    if (w.plain) // UTF-8 bytes: any byte beyond ASCII fails the form anyway
        return ParseRfc3339(QLatin1StringView(w.raw.data(), w.raw.size()));
    return ParseRfc3339(JsonScanner::decode(w.raw, false));
}

bool readPeer(JsonScanner &s, PeerMap &peers)
{
    NBPeer peer;
    if (s.peek() != Kind::Object) { // not an entry: a record with every member absent
        peers.insert(std::move(peer));
        return s.skip();
    }
    Word status, connectionType, stamp;
    bool hasDirect = false;
    const bool ok = s.object([&](QByteArrayView key) {
        if (is(key, "fqdn"))
            return readText(s, peer.PeerName);
        if (is(key, "netbirdIp"))
            return readText(s, peer.IP);
        if (is(key, "publicKey"))
            return readText(s, peer.PublicKey);
        if (is(key, "status"))
            return readWord(s, status);
        if (is(key, "connectionType"))
            return readWord(s, connectionType);
        if (is(key, "lastStatusUpdate"))
            return readWord(s, stamp);
        if (is(key, "direct")) {
            hasDirect = true;
            return readBool(s, peer.Direct);
        }
        if (is(key, "iceCandidateEndpoint")) {
            peer.PUBLIC_IP_Local.clear();
            peer.PUBLIC_IP_Remote.clear();
            if (s.peek() != Kind::Object)
                return s.skip();
            return s.object([&](QByteArrayView k) {
                if (is(k, "local"))
                    return readText(s, peer.PUBLIC_IP_Local);
                if (is(k, "remote"))
                    return readText(s, peer.PUBLIC_IP_Remote);
                return s.skip();
            });
        }
        return s.skip();
    });
    if (!ok)
        return false;
    peer.Status = status == QLatin1StringView("Connected");
    if (connectionType == QLatin1StringView("P2P"))
        peer.ConnectionType = 1;
    else if (connectionType == QLatin1StringView("Relayed"))
        peer.ConnectionType = 0;
    else
        peer.ConnectionType = -1;
    // Clients since mid-2024 print no "direct": a P2P link is a direct one.
    if (!hasDirect)
        peer.Direct = peer.ConnectionType == 1;
    peer.LastUpdate = timeOf(stamp);
    peers.insert(std::move(peer));
    return true;
}

bool readUrl(JsonScanner &s, QString &url)
{
    url.clear();
    if (s.peek() != Kind::Object)
        return s.skip();
    return s.object([&](QByteArrayView key) { return is(key, "url") ? readText(s, url) : s.skip(); });
}

bool readPeers(JsonScanner &s, NBState &state, PeerMap &peers, qsizetype textSize)
{
    state.PEER_Connected = 0;
    state.PEER_Total = 0;
    peers = PeerMap();
    if (s.peek() != Kind::Object)
        return s.skip();
    return s.object([&](QByteArrayView key) {
        if (is(key, "connected"))
            return readCounter(s, state.PEER_Connected);
        if (is(key, "total"))
            return readCounter(s, state.PEER_Total);
        if (is(key, "details")) {
            peers = PeerMap();
            if (s.peek() != Kind::Array)
                return s.skip();
            // The client gives the count first: room for it, within reason.
            if (state.PEER_Total > 0)
                peers.reserve(qMin<qsizetype>(state.PEER_Total, textSize / 64));
            return s.array([&] { return readPeer(s, peers); });
        }
        return s.skip();
    });
}

} // namespace

std::optional<NBState> ParseStatusDocument(const QByteArray &output)
{
    JsonScanner s(output);
    if (s.peek() != Kind::Object)
        return std::nullopt;

    NBState state;
    PeerMap peers;
    const bool ok = s.object([&](QByteArrayView key) {
        if (is(key, "peers"))
            return readPeers(s, state, peers, output.size());
        if (is(key, "fqdn"))
            return readText(s, state.NB_FQDN);
        if (is(key, "netbirdIp"))
            return readText(s, state.NB_IP);
        if (is(key, "daemonVersion"))
            return readText(s, state.NB_Version_Daemon);
        if (is(key, "cliVersion"))
            return readText(s, state.NB_Version_CLI);
        if (is(key, "management"))
            return readUrl(s, state.NB_URL_Manage);
        if (is(key, "signal"))
            return readUrl(s, state.NB_URL_Signal);
        return s.skip();
    });
    if (!ok || !s.atEnd())
        return std::nullopt;

    state.Connected = state.NB_IP.isEmpty() ? 0 : 1;
    state.Peers = std::make_shared<const PeerMap>(std::move(peers));
    return state;
}
