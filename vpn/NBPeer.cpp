/*
 * Peers stay in list order of first arrival, and a hash maps each name to its list position for
 * find and contains.
 */
#include "NBPeer.h"

void PeerMap::insert(const NBPeer &peer)
{
    const auto it = m_index.constFind(peer.PeerName);
    if (it != m_index.cend()) {
        m_peers[it.value()] = peer; // same name again: first place, latest values
        return;
    }
    m_index.insert(peer.PeerName, m_peers.size());
    m_peers.append(peer);
}

const NBPeer *PeerMap::find(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.cend() ? nullptr : &m_peers.at(it.value());
}

void PeerMap::insert(NBPeer &&peer)
{
    const auto it = m_index.constFind(peer.PeerName);
    if (it != m_index.cend()) {
        m_peers[it.value()] = std::move(peer);
        return;
    }
    // The name is indexed before the append moves peer away, so it is still whole, and size() is
    // the new peer's position.
    m_index.insert(peer.PeerName, m_peers.size());
    m_peers.append(std::move(peer));
}
