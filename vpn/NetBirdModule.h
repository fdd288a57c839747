#pragma once
#include "NBPeer.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>
#include <stop_token>

// Everything this program knows of the VPN client, and the only code that runs
// the client's command-line program (netbird / netbird.exe beside our own
// executable).
//
// The program never runs the client on the window's thread. The state is
// written by the status query, which a refresh runs on a thread of its own
// (one query at a time) and connect/disconnect runs on its worker thread. The
// last message is written by a status query that did not load, by connect and
// by the enrolment (on a thread of its own), whichever ends last. A query
// parses into a local snapshot and publishes it in one step under a lock;
// readers get a consistent copy. Output that is shown to the user is taken
// from its own run (see NBInit), never read back from NBSH_LastMessage, which
// another thread may have overwritten meanwhile.
namespace NetBirdModule {

// What the last status query that loaded told us. Values at program start:
// Connected -1, texts empty, counters 0, Peers null.
struct NBState {
    qint64 Connected = -1;  // -1 never loaded, 0 not connected, 1 connected
    QString NB_FQDN;
    QString NB_IP;
    QString NB_URL_Manage;
    QString NB_URL_Signal;
    QString NB_Version_Daemon;
    QString NB_Version_CLI;
    qint64 PEER_Connected = 0;
    qint64 PEER_Total = 0;
    PeersPtr Peers;          // null until the first status that loads
};

// Raised by a client operation called before InitModule located the client.
class NilObjectException : public std::logic_error {
public:
    NilObjectException() : std::logic_error("NetBirdModule: InitModule has not run") {}
};

// Shows one text to the user (the app passes its MessageBox).
using MessageBoxFn = std::function<void(const QString &)>;

// Locates the client beside the running executable. When it is missing, shows
// "ERREUR" / "Application Netbird Introuvable" / full path, one per line,
// through messageBox, and returns normally.
void InitModule(const MessageBoxFn &messageBox);

// Each runs the client and waits for it. A stop request ends the wait at once
// and answers false: the status query's client is killed (it only reads) and
// publishes nothing; the others are left to finish by themselves.
bool NBStatus(std::stop_token stop = {});   // "status --json"; true when the output loaded as JSON
// "up --management-url URL --admin-url URL -k KEY"; true when the output holds
// the word "Connected". output, when given, receives this run's own output
// (what it also leaves in NBSH_LastMessage).
bool NBInit(const QString &managementUrl, const QString &adminUrl, const QString &setupKey,
            std::stop_token stop = {}, QString *output = nullptr);
bool NBStart(std::stop_token stop = {});    // "up --admin-url URL --management-url URL"
bool NBStop(std::stop_token stop = {});     // "down"; true when the exit code is 0

// What NBStatus does with the client's output once it has it: publishes the
// status it holds and answers true, or keeps the raw output in
// NBSH_LastMessage and answers false. Needs no InitModule.
bool NBStatusFromOutput(const QByteArray &output);

// Readers: each answers a consistent copy taken under the lock.
NBState State();
qint64 Connected();
QString NB_FQDN();
QString NB_IP();
QString NB_URL_Manage();
QString NB_URL_Signal();
QString NB_Version_Daemon();
QString NB_Version_CLI();
qint64 PEER_Connected();
qint64 PEER_Total();
PeersPtr Peers();
QString NBSH_LastMessage();
QString NetbirdProgram(); // full native path of the client; empty before InitModule

// Puts every item back to its program-start value (tests run many cases in one
// process).
void ResetModuleState();

} // namespace NetBirdModule

// Default management and admin server (a build setting).
QString NB_URL_Default();
