// Fuzzes the reading of the client's "status --json" output.
//
// Whatever the bytes, the reader must not crash, hang or leak. What it read
// must hold together: Connected follows the node's address, counters stay in
// 32 bits, every peer is found by its name, link types are one of three. What
// was read then goes through the detail boxes, as a double click on the node
// or on a peer would, and each box must open with the name it is about and
// end on the peer's status.
#include "DetailBoxes.h"
#include "EndOfLine.h"
#include "StatusDocument.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

using NetBirdModule::NBState;

namespace {

void check(bool ok, const char *what, const QString &about = QString())
{
    if (ok)
        return;
    std::fprintf(stderr, "%s: %s\n", what, about.toUtf8().constData());
    std::abort();
}

bool in32Bits(qint64 n)
{
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

void checkPeer(const PeerMap &peers, const NBPeer &peer)
{
    check(peers.find(peer.PeerName) == &peer, "a peer is not the one found by its name", peer.PeerName);
    check(peer.ConnectionType >= -1 && peer.ConnectionType <= 1, "link type out of range", peer.PeerName);
    check(!peer.LastUpdate || peer.LastUpdate->isValid(), "a last update that is not a time", peer.PeerName);

    const QString box = PeerBoxText(peer);
    check(box.startsWith(peer.PeerName + EndOfLine()), "peer box does not open with the name", box);
    const char *status = !peer.Status ? "Status : Déconnecté"
                         : peer.Direct ? "Status : Connecté (Direct)"
                                       : "Status : Connecté (via Relais)";
    check(box.endsWith(EndOfLine() + QString::fromUtf8(status)), "peer box does not end on the status", box);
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
    const std::optional<NBState> state = ParseStatusDocument(text);
    if (!state)
        return 0;

    check(state->Connected == (state->NB_IP.isEmpty() ? 0 : 1), "Connected does not follow the address", state->NB_IP);
    check(in32Bits(state->PEER_Connected) && in32Bits(state->PEER_Total), "counter beyond 32 bits");
    check(state->Peers != nullptr, "no peer list");

    const QString box = NodeBoxText(*state);
    check(box.startsWith(state->NB_FQDN + EndOfLine()), "node box does not open with the name", box);
    for (const NBPeer &peer : *state->Peers)
        checkPeer(*state->Peers, peer);
    return 0;
}
