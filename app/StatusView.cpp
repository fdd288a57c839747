/*
 * Pure mappings from a query's outcome to the state caption, to whether the tree lists peers, and
 * to a peer's icon.
 */
#include "StatusView.h"

bool ListsPeers(bool loaded, const NetBirdModule::NBState &state)
{
    // A null Peers or a Connected count of zero falls to the disconnected caption.
    return loaded && state.Peers && state.Connected >= 1;
}

QString StatusCaption(bool loaded, const NetBirdModule::NBState &state)
{
    if (!loaded)
        return CaptionUnknown;
    if (!ListsPeers(loaded, state))
        return CaptionDisconnected;
    return QStringLiteral("-- ") + state.NB_FQDN + QStringLiteral(" --");
}

PeerIcon PeerIconOf(const NBPeer &peer)
{
    if (!peer.Status)
        return PeerIcon::Offline;
    return peer.Direct ? PeerIcon::Direct : PeerIcon::Relayed;
}
