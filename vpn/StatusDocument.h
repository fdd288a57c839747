#pragma once
#include "NetBirdModule.h"
#include <QByteArray>
#include <optional>

// Reads the client's "status --json" output into a state snapshot, without
// touching the module's state. The text is loaded with QJsonDocument::fromJson:
// None when it refuses it (truncated, invalid UTF-8, junk after the value...)
// or when its top level is an array or a scalar. A member named twice counts
// once, the last one, as QJsonDocument keeps it.
//
// Members are read by fixed paths; a member that is absent or of another type
// than expected gives a fixed value, never an error:
// - text: a JSON string as it stands; anything else (number, bool, null,
//   object, array) reads as "".
// - counter ("peers.connected", "peers.total"): a JSON number, cut to a whole
//   number and held to the 32-bit signed range (beyond it: the nearest bound);
//   a string that holds a whole decimal number is read the same way; anything
//   else reads as 0.
// - bool ("direct"): JSON true is true; anything else, "true" as a string
//   included, is false.
// - "management", "signal", "peers", "iceCandidateEndpoint" that are not
//   objects read as objects without members.
// - "peers.details" that is not an array (absent, null, an object...) holds
//   no entries; an entry that is not an object reads as an entry without
//   members (a record with an empty name).
// A peer entry without a "direct" member (clients since mid-2024) is direct
// when its "connectionType" is "P2P".
std::optional<NetBirdModule::NBState> ParseStatusDocument(const QByteArray &output);
