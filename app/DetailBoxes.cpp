/*
 * Builds the texts of the node and peer detail boxes as lists of labelled lines joined with
 * EndOfLine. The peer box adds its last update and both endpoints only when that update, turned
 * into local wall-clock seconds by LocalUnixTime, reaches FirstMeaningfulTime. LocalTimestamp
 * formats that time at the zone's fixed offset.
 */
#include "DetailBoxes.h"

#include "EndOfLine.h"

#include <QStringList>

namespace {

const QString Separator = QStringLiteral("-----");

// Times before this (local seconds since 1970) mean the client never saw the
// peer update: no time and no endpoints are worth showing.
constexpr qint64 FirstMeaningfulTime = 1001;

QString statusLine(const NBPeer &peer)
{
    // Direct is consulted only for a connected peer; a disconnected one reads "Déconnecté"
    // whatever Direct holds.
    if (!peer.Status)
        return QStringLiteral("Status : Déconnecté");
    return peer.Direct ? QStringLiteral("Status : Connecté (Direct)")
                       : QStringLiteral("Status : Connecté (via Relais)");
}

} // namespace

qint64 LocalUnixTime(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    // The UTC seconds are shifted by the zone's offset at that instant: the instant
    // 1970-01-01T00:00:00Z seen at an offset of +3600 answers 0+3600 = 3600.
    return local.toSecsSinceEpoch() + local.offsetFromUtc();
}

QString LocalTimestamp(const QDateTime &when)
{
    // Whole seconds at the local zone's offset for that instant: a fixed
    // offset makes the ISO text carry it ("+01:00").
    const int offset = when.toLocalTime().offsetFromUtc();
    // Going through whole seconds drops the milliseconds, so 09:12:55.7 is shown as 09:12:55.
    const QDateTime shown = QDateTime::fromSecsSinceEpoch(when.toSecsSinceEpoch(), Qt::OffsetFromUTC, offset);
    return shown.toString(Qt::ISODate);
}

QString NodeBoxText(const NetBirdModule::NBState &state)
{
    const QStringList lines{
        state.NB_FQDN,
        Separator,
        QStringLiteral("Connecté / Total : ") + QString::number(state.PEER_Connected)
            + QStringLiteral(" / ") + QString::number(state.PEER_Total),
        Separator,
        QStringLiteral("Netbird IP : ") + state.NB_IP,
        QStringLiteral("Management : ") + state.NB_URL_Manage,
        QStringLiteral("Signal : ") + state.NB_URL_Signal,
        Separator,
        QStringLiteral("Service Version : ") + state.NB_Version_Daemon,
        QStringLiteral("CLI Version : ") + state.NB_Version_CLI,
    };
    return lines.join(EndOfLine());
}

QString PeerBoxText(const NBPeer &peer)
{
    QStringList lines{
        peer.PeerName,
        Separator,
        QStringLiteral("Netbird IP   : ") + peer.IP,
    };
    // A missing LastUpdate and an invalid one both skip the time test, leaving only the name, the
    // IP, the separator and the status.
    const bool hasTime = peer.LastUpdate && peer.LastUpdate->isValid();
    if (hasTime && LocalUnixTime(*peer.LastUpdate) >= FirstMeaningfulTime) {
        lines << QStringLiteral("Dernière MAJ : ") + LocalTimestamp(*peer.LastUpdate)
              << QStringLiteral("IP Locale    : ") + peer.PUBLIC_IP_Local
              << QStringLiteral("IP Distante  : ") + peer.PUBLIC_IP_Remote;
    }
    // The separator and the status line close every peer box, whether or not the time block was
    // added.
    lines << Separator << statusLine(peer);
    return lines.join(EndOfLine());
}
