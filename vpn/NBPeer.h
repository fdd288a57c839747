#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// One peer of the VPN, as one status query read it. Plain record: set once by
// the status query, never changed after it is published.
struct NBPeer {
    qint64 ConnectionType = -1;          // 1 "P2P", 0 "Relayed", -1 anything else
    bool Direct = false;                 // true for a direct (peer-to-peer) link
    QString IP;                          // the peer's address inside the VPN
    std::optional<QDateTime> LastUpdate; // last status update; none when unparsable
    QString PeerName;                    // fully qualified name, also its key
    QString PublicKey;
    QString PUBLIC_IP_Local;             // local ICE candidate endpoint
    QString PUBLIC_IP_Remote;            // remote ICE candidate endpoint
    bool Status = false;                 // true when the client says "Connected"
};

// The peers of one status query, keyed by name, in the client's order.
// A name listed twice keeps its first place and the later entry's values.
// Immutable once published: readers share it without a lock.
class PeerMap {
public:
    void insert(const NBPeer &peer);               // used while building only
    void insert(NBPeer &&peer);                    // likewise
    const NBPeer *find(const QString &name) const; // nullptr when absent
    bool contains(const QString &name) const { return m_index.contains(name); }
    qsizetype size() const { return m_peers.size(); }
    bool isEmpty() const { return m_peers.isEmpty(); }
    const NBPeer &at(qsizetype i) const { return m_peers.at(i); }
    QList<NBPeer>::const_iterator begin() const { return m_peers.cbegin(); }
    QList<NBPeer>::const_iterator end() const { return m_peers.cend(); }
    void reserve(qsizetype n) { m_peers.reserve(n); m_index.reserve(n); }

private:
    QList<NBPeer> m_peers;
    QHash<QString, qsizetype> m_index;
};

using PeersPtr = std::shared_ptr<const PeerMap>; // null: no status has loaded yet
