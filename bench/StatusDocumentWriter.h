/*
 * DocumentWriter draws every value from one seeded std::mt19937, so with the same library a given
 * seed and peer count reproduce the same bytes. status() builds the peer entries first, then the
 * summary and the fixed tail. peer() takes one roll to pick a status and draws only the fields
 * that status carries. key() and stamp() supply keys and timestamps.
 */
#pragma once
// Invented `status --json` documents in the newest client's shape, for the
// benchmarks: every peer under a name of its own, values drawn as
// tests/fixtures/gen_status_500_peers.py draws them.
#include <QByteArray>
#include <random>

class DocumentWriter {
public:
    // allConnected: every peer connected (the tree then shows them all);
    // otherwise about half are, the others idle or connecting.
    explicit DocumentWriter(unsigned seed, bool allConnected = false) : m_rnd(seed), m_allConnected(allConnected) {}

    QByteArray status(int peerCount)
    {
        QByteArray d;
        // This is a capacity guess of about 900 bytes per peer plus 2000 for the rest; the array
        // still grows past it if needed.
        d.reserve(peerCount * 900 + 2000);
        int connected = 0;
        QByteArray peers;
        for (int i = 0; i < peerCount; ++i) {
            // A comma before every entry but the first keeps the array valid JSON.
            if (i)
                peers += ',';
            // peer() increments connected for each peer it makes connected.
            peers += peer(i, connected);
        }
        // The connected count is final only after the loop, which is why the entries are built
        // before this header is written.
        d += R"({"peers":{"total":)" + QByteArray::number(peerCount) + R"(,"connected":)"
             + QByteArray::number(connected) + R"(,"details":[)" + peers + "]},";
        d += R"("cliVersion":"0.77.1","daemonVersion":"0.77.0","daemonStatus":"Connected",)"
             R"("management":{"url":"https://nb-mgmt.nbtest.example:443","connected":true,"error":""},)"
             R"("signal":{"url":"https://nb-signal.nbtest.example:443","connected":true,"error":""},)"
             R"("relays":{"total":2,"available":2,"details":[{"uri":"stun:stun.nbtest.example:3478","available":true,"error":""},)"
             R"({"uri":"rels://relay-us-w2.nbtest.example:443","available":true,"error":"","transport":"ws"}]},)"
             R"("netbirdIp":"100.100.0.1/16","publicKey":")" + key() + R"(","usesKernelInterface":true,"wireguardPort":51820,)"
             R"("fqdn":"fleet-admin.nb.corp.example","quantumResistance":false,"quantumResistancePermissive":false,)"
             R"("networks":null,"forwardingRules":0,"dnsServers":[],"events":[],"lazyConnectionEnabled":true,)"
             R"("profileName":"default","sshServer":{"enabled":false,"sessions":[]}})";
        return d;
    }

private:
    // Gives a uniform integer in [0, n-1]; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rnd); }
    // Gives a uniform value in [0, 1), compared against fixed odds throughout.
    double chance() { return std::uniform_real_distribution<double>(0, 1)(m_rnd); }

    QByteArray key()
    {
        // Thirty-two random bytes, base64-encoded to 44 characters.
        QByteArray raw(32, Qt::Uninitialized);
        for (char &c : raw)
            c = char(below(256));
        return raw.toBase64();
    }

    // RFC 3339 with 0 to 9 fraction digits, in a -07:00 zone, within three days.
    QByteArray stamp()
    {
        // below(4) gives four possible day numbers starting at 18.
        const int day = 18 + below(4), h = below(24), m = below(60), s = below(60);
        QByteArray t = QByteArray("2026-08-") + QByteArray::number(day) + 'T' + two(h) + ':' + two(m) + ':' + two(s);
        // About 5% of stamps carry no fraction at all.
        if (chance() > 0.05) {
            // The draw is padded to nine digits and its trailing zeros are stripped: 1230000 gives
            // 001230000, then 00123. A draw of 0 leaves nothing, and then no dot is added.
            QByteArray frac = QByteArray::number(below(1000000000)).rightJustified(9, '0');
            while (frac.endsWith('0'))
                frac.chop(1);
            if (!frac.isEmpty())
                t += '.' + frac;
        }
        return t + "-07:00";
    }

    // Gives a two-digit field, so 7 becomes 07.
    static QByteArray two(int v) { return QByteArray::number(v).rightJustified(2, '0'); }

    QByteArray peer(int i, int &connected)
    {
        static const char *const names[] = {"web", "db", "cache", "build", "kiosk", "cam", "nas", "laptop", "desk", "edge"};
        // zeroGo is the handshake of every peer that is not connected; zeroLocal appears only by
        // chance.
        static const QByteArray zeroLocal = "0000-12-31T16:07:02-07:52", zeroGo = "0001-01-01T00:00:00Z";
        // The name is a random kind plus the index padded to four digits, so names are unique per
        // index. The address keeps 250 hosts per third octet: peer 251 gets 100.100.1.2.
        QByteArray p = R"({"fqdn":")" + QByteArray(names[below(10)]) + '-' + QByteArray::number(i).rightJustified(4, '0')
                       + R"(.nb.corp.example","netbirdIp":"100.100.)" + QByteArray::number(i / 250) + '.'
                       + QByteArray::number(i % 250 + 1) + '"';
        // About one peer in five also gets an IPv6 address ending in a hex value from 1 to ffff.
        if (chance() < 0.2)
            p += R"(,"netbirdIpv6":"fd00:4e42:9::)" + QByteArray::number(below(0xffff) + 1, 16) + '"';
        p += R"(,"publicKey":")" + key() + '"';
        // With allConnected the roll is 0, always under 0.55, so every peer is connected.
        // Otherwise about 55% connect, 35% are idle (roll below 0.9) and 10% are connecting.
        const double roll = m_allConnected ? 0 : chance();
        if (roll < 0.55) {
            ++connected;
            // About 30% of connected peers are relayed. They get empty ICE fields and a latency of
            // 0.
            const bool relayed = chance() < 0.3;
            p += R"(,"status":"Connected","lastStatusUpdate":")" + stamp() + R"(","connectionType":")"
                 + (relayed ? "Relayed" : "P2P") + '"';
            // Direct peers show IPv6 endpoints a quarter of the time and IPv4 ones otherwise.
            if (relayed)
                p += R"(,"iceCandidateType":{"local":"","remote":""},"iceCandidateEndpoint":{"local":"","remote":""})";
            else if (chance() < 0.25)
                p += R"(,"iceCandidateType":{"local":"host","remote":"srflx"},"iceCandidateEndpoint":{"local":"[2001:db8:100::)"
                     + QByteArray::number(i, 16) + R"(]:51820","remote":"[2001:db8:)" + QByteArray::number(0x200 + below(0xdff), 16)
                     + "::" + QByteArray::number(below(0xfff) + 1, 16) + "]:" + QByteArray::number(1024 + below(64000)) + R"("})";
            else
                p += R"(,"iceCandidateType":{"local":"host","remote":"srflx"},"iceCandidateEndpoint":{"local":"192.168.1.)"
                     + QByteArray::number(2 + below(250)) + R"(:51820","remote":"198.51.100.)" + QByteArray::number(1 + below(253))
                     + ':' + QByteArray::number(1024 + below(64000)) + R"("})";
            // About 3% of connected peers keep the zeroLocal handshake. Direct latency is 300000
            // plus a draw below 250000000.
            p += R"(,"relayAddress":"rels://relay-us-w2.nbtest.example:443","lastWireguardHandshake":")"
                 + (chance() < 0.03 ? zeroLocal : stamp()) + R"(","transferReceived":)" + QByteArray::number(qint64(chance() * 5e10))
                 + R"(,"transferSent":)" + QByteArray::number(qint64(chance() * 5e9)) + R"(,"latency":)"
                 + QByteArray::number(relayed ? 0 : 300000 + below(250000000));
        } else {
            // For a peer that is not connected, 20% have the zeroLocal status time, and every
            // endpoint, counter and latency is empty or zero.
            p += R"(,"status":")" + QByteArray(roll < 0.9 ? "Idle" : "Connecting") + R"(","lastStatusUpdate":")"
                 + (chance() < 0.2 ? zeroLocal : stamp())
                 + R"(","connectionType":"-","iceCandidateType":{"local":"","remote":""},"iceCandidateEndpoint":{"local":"","remote":""},)"
                   R"("relayAddress":"","lastWireguardHandshake":")" + zeroGo
                 + R"(","transferReceived":0,"transferSent":0,"latency":0)";
        }
        // About 5% of peers list one /16 network with a random second octet; the rest have null.
        p += R"(,"quantumResistance":false,"networks":)"
             + (chance() < 0.05 ? "[\"10." + QByteArray::number(below(255)) + ".0.0/16\"]" : QByteArray("null")) + '}';
        return p;
    }

    // One generator is shared by every draw, so the order of calls fixes the output; adding or
    // moving a draw changes every later value.
    std::mt19937 m_rnd;
    bool m_allConnected;
};
