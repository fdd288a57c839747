#pragma once
#include "NBPeer.h"
#include "NetBirdModule.h"

#include <QString>

// What the main window shows of one status query, computed without widgets.

// The state button's captions.
inline const QString CaptionUnknown = QStringLiteral("-- INCONNU --");
inline const QString CaptionDisconnected = QStringLiteral("-- DÉCONNECTÉ --");

// "-- INCONNU --" when the query did not load; "-- DÉCONNECTÉ --" when it
// loaded but this node is not connected (or no peer list exists);
// "-- <this node's name> --" when connected.
QString StatusCaption(bool loaded, const NetBirdModule::NBState &state);

// Whether the peer tree lists the peers: only under a connected caption.
bool ListsPeers(bool loaded, const NetBirdModule::NBState &state);

enum class PeerIcon { Direct, Relayed, Offline };

// Offline when the client does not call it connected; then relayed or direct.
PeerIcon PeerIconOf(const NBPeer &peer);
