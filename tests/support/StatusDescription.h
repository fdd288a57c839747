#pragma once
// What a status query read, as text: a failed comparison then shows which
// member of which peer differs.
#include "NBPeer.h"
#include "NetBirdModule.h"

#include <QString>
#include <QStringList>
#include <optional>

// One peer as "name|ip|key|status|direct|connectionType|local|remote|stamp",
// status and direct as 1/0, stamp as "msecs since 1970@seconds ahead of UTC"
// or "-" for none.
inline QString describe(const NBPeer &p)
{
    const QString stamp = p.LastUpdate ? QStringLiteral("%1@%2")
                                             .arg(p.LastUpdate->toMSecsSinceEpoch())
                                             .arg(p.LastUpdate->offsetFromUtc())
                                       : QStringLiteral("-");
    return QStringList{p.PeerName, p.IP, p.PublicKey, QString::number(p.Status), QString::number(p.Direct),
                       QString::number(p.ConnectionType), p.PUBLIC_IP_Local, p.PUBLIC_IP_Remote, stamp}
        .join(QLatin1Char('|'));
}

// One line per peer, in the client's order; none for no list at all.
inline QStringList describe(const PeersPtr &peers)
{
    QStringList out;
    if (peers)
        for (const NBPeer &p : *peers)
            out << describe(p);
    return out;
}

// A whole snapshot, one item per line: Connected, PEER_Connected, PEER_Total,
// FQDN, IP, daemon and CLI versions, management and signal addresses,
// "peers" or "no peers" (a null list), then one line per peer.
inline QStringList describe(const NetBirdModule::NBState &s)
{
    return QStringList{QString::number(s.Connected), QString::number(s.PEER_Connected), QString::number(s.PEER_Total),
                       s.NB_FQDN, s.NB_IP, s.NB_Version_Daemon, s.NB_Version_CLI, s.NB_URL_Manage, s.NB_URL_Signal,
                       s.Peers ? QStringLiteral("peers") : QStringLiteral("no peers")}
           + describe(s.Peers);
}

inline QStringList describe(const std::optional<NetBirdModule::NBState> &s)
{
    return s ? describe(*s) : QStringList{QStringLiteral("(not loaded)")};
}
